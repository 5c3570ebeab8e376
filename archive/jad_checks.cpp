// Install-time rules: required attributes, value forms, descriptor against manifest, and
// what a failed rule was about.
#include "archive/jad_attributes.h"

namespace quor {

namespace {

constexpr std::int32_t kMaxNotifyUrlLength = 256;

// The entry points test this before they touch nodes; the helpers below take a set that has passed
// it.
bool isValidSet(const AttributeSet* set) { return set != nullptr && set->tag == kAttributeSetTag; }

// "name,icon,class": no leading comma, two commas, something after the second
// (the icon field may be empty).
bool hasMidletEntryForm(const char* value, std::int32_t length) {
  // "Game,,g.Main" has commas at 4 and 5 and text from 6, so it passes. "Game,/i.png," has its
  // second comma at 11, and 12 is not below the length 12, so it fails for want of a class.
  if (length < 1 || value[0] == ',') return false;
  std::int32_t first = omJad_indexOf(value, 1, length, ",", 1);
  if (first < 0) return false;
  std::int32_t second = omJad_indexOf(value, first + 1, length, ",", 1);
  return second >= 0 && second + 1 < length;
}

// Judges one attribute that is present, by its id alone; absence is the business of
// omJad_checkRequiredAttributes. The describe functions run it again to find the node that failed,
// so a new rule here also needs its sentence in describeBadValue.
std::int32_t checkNodeValue(const AttributeNode* node, bool descriptorRules) {
  switch (node->id) {
    case kAttrJarUrl:
    case kAttrJarSize:
      // An empty JAR URL or size is an error in a descriptor, while a manifest may carry either
      // one empty.
      return (descriptorRules && node->valueLength == 0) ? kJadSyntaxError : kJadOk;
    case kAttrName:
    case kAttrVendor:
      return node->valueLength == 0 ? kJadSyntaxError : kJadOk;
    case kAttrVersion:
      return omJad_isValidVersion(node->value, node->valueLength) ? kJadOk : kJadSyntaxError;
    case kAttrInstallNotify:
    case kAttrDeleteNotify:
      // A URL of exactly 256 bytes passes and one of 257 fails. The limit is spelled out again in
      // the text of describeBadValue.
      return node->valueLength > kMaxNotifyUrlLength ? kJadNotifyUrlTooLong : kJadOk;
    case kAttrMidletEntry:
      return hasMidletEntryForm(node->value, node->valueLength) ? kJadOk : kJadSyntaxError;
    default:
      // Other attributes pass with whatever value they have, the configuration and profile among
      // them, which are judged against the supported versions elsewhere.
      return kJadOk;
  }
}

bool hasId(const AttributeSet* set, std::int32_t id) { return omArchive_findAttributeById(set->nodes, id) != nullptr; }

// A null set counts as one without the attribute, so omJad_verifyAgainstManifest can ask about an
// absent descriptor.
AttributeNode* findNamed(const AttributeSet* set, const char* name, std::int32_t length) {
  return set == nullptr ? nullptr : omArchive_findAttribute(set->nodes, name, length);
}

// An attribute taken from the descriptor when it has it, else from the manifest.
const AttributeNode* preferDescriptor(const AttributeSet* descriptor, const AttributeSet* manifest, std::int32_t id) {
  // Presence decides, not content: an empty value in the descriptor still hides a good one in the
  // manifest. The manifest must not be null.
  const AttributeNode* node = descriptor != nullptr ? omArchive_findAttributeById(descriptor->nodes, id) : nullptr;
  return node != nullptr ? node : omArchive_findAttributeById(manifest->nodes, id);
}

// The rule for trusted applications. An attribute found on one side alone is no conflict, so
// walking the descriptor's nodes is enough to meet each shared name.
std::int32_t checkSharedValuesEqual(const AttributeSet* descriptor, const AttributeSet* manifest) {
  for (const AttributeNode* node = descriptor->nodes; node != nullptr; node = node->next) {
    const AttributeNode* other = omArchive_findAttribute(manifest->nodes, node->name, node->nameLength);
    if (other != nullptr && !omArchive_equalsCounted(node->value, node->valueLength, other->value, other->valueLength)) {
      return kJadSharedAttributeDiffers;
    }
  }
  return kJadOk;
}

// The rule for untrusted applications: name, vendor and version must be on both sides and equal.
// The table's order decides the code, so when both the name and the version differ the result is
// kJadNameDiffers.
std::int32_t checkIdentityMatches(const AttributeSet* descriptor, const AttributeSet* manifest) {
  struct Rule {
    std::int32_t id;
    std::int32_t failure;
  };
  constexpr Rule kRules[] = {{kAttrName, kJadNameDiffers}, {kAttrVendor, kJadVendorDiffers}, {kAttrVersion, kJadVersionDiffers}};
  for (const Rule& rule : kRules) {
    const AttributeNode* a = omArchive_findAttributeById(descriptor->nodes, rule.id);
    const AttributeNode* b = omArchive_findAttributeById(manifest->nodes, rule.id);
    // An attribute absent from either side counts as a difference, unlike in
    // checkSharedValuesEqual.
    if (a == nullptr || b == nullptr || !omArchive_equalsCounted(a->value, a->valueLength, b->value, b->valueLength)) {
      return rule.failure;
    }
  }
  return kJadOk;
}

// One routine serves both the configuration and the profile; the caller passes in the codes and
// the test. An empty value is a syntax error and does not reach isSupported.
std::int32_t checkPlatformAttribute(const AttributeNode* node, std::int32_t missing, std::int32_t unsupported,
                                    bool (*isSupported)(const char*, std::int32_t)) {
  if (node == nullptr) return missing;
  if (node->valueLength == 0) return kJadSyntaxError;
  return isSupported(node->value, node->valueLength) ? kJadOk : unsupported;
}

}  // namespace

// Works in two passes: first the form of each value present, then the presence of the required
// ones. A set with a malformed version and no name therefore reports kJadSyntaxError, not
// kJadNameMissing. The first failure ends the check.
std::int32_t omJad_checkRequiredAttributes(AttributeSet* set, bool descriptorRules) {
  if (!isValidSet(set)) return kJadBadArgument;
  for (const AttributeNode* node = set->nodes; node != nullptr; node = node->next) {
    std::int32_t status = checkNodeValue(node, descriptorRules);
    if (status != kJadOk) return status;
  }
  if (!hasId(set, kAttrName)) return kJadNameMissing;
  if (!hasId(set, kAttrVendor)) return kJadVendorMissing;
  if (!hasId(set, kAttrVersion)) return kJadVersionMissing;
  if (descriptorRules && !hasId(set, kAttrJarUrl)) return kJadJarUrlMissing;
  if (descriptorRules && !hasId(set, kAttrJarSize)) return kJadJarSizeMissing;
  return kJadOk;
}

std::int32_t omJad_checkDescriptor(ArchiveContext* context, AttributeSet* descriptor) {
  if (context == nullptr) return kJadBadArgument;
  // This also validates the set, so the nodes may be read once it has returned kJadOk.
  std::int32_t status = omJad_checkRequiredAttributes(descriptor, true);
  if (status != kJadOk) return status;
  const AttributeNode* configuration = omArchive_findAttributeById(descriptor->nodes, kAttrConfiguration);
  // Absence is no failure at this stage, because the manifest may still supply the attribute;
  // omJad_verifyAgainstManifest reports one that both sides lack. The same holds for the profile
  // below.
  if (configuration != nullptr && !omJad_isSupportedConfiguration(configuration->value, configuration->valueLength)) {
    return kJadConfigurationUnsupported;
  }
  const AttributeNode* profile = omArchive_findAttributeById(descriptor->nodes, kAttrProfile);
  if (profile != nullptr && !omJad_isSupportedProfile(profile->value, profile->valueLength)) {
    return kJadProfileUnsupported;
  }
  return kJadOk;
}

std::int32_t omJad_checkManifest(ArchiveContext* context, AttributeSet* manifest) {
  if (context == nullptr) return kJadBadArgument;
  // An unsupported configuration or profile in a manifest passes here and is caught in
  // omJad_verifyAgainstManifest, where a descriptor's value can take its place.
  return omJad_checkRequiredAttributes(manifest, false);
}

// Compares the two sets first, then looks for a first MIDlet, a configuration and a profile,
// stopping at the first failure. omJad_describeVerifyFailure depends on these rules, so the two
// must change together.
std::int32_t omJad_verifyAgainstManifest(ArchiveContext* context, AttributeSet* descriptor, AttributeSet* manifest,
                                         std::int32_t trusted) {
  if (context == nullptr || !isValidSet(manifest)) return kJadBadArgument;
  if (descriptor != nullptr && !isValidSet(descriptor)) return kJadBadArgument;
  // The trusted rule compares whatever the two sets share and so needs a descriptor. Without one
  // the untrusted path skips the comparison and the manifest stands alone.
  if (trusted == 1) {
    if (descriptor == nullptr) return kJadBadArgument;
    std::int32_t status = checkSharedValuesEqual(descriptor, manifest);
    if (status != kJadOk) return status;
  } else if (descriptor != nullptr) {
    std::int32_t status = checkIdentityMatches(descriptor, manifest);
    if (status != kJadOk) return status;
  }
  // Either side may supply the first MIDlet; 8 is the length of the name, which is passed counted.
  if (findNamed(manifest, "MIDlet-1", 8) == nullptr && findNamed(descriptor, "MIDlet-1", 8) == nullptr) {
    return kJadNoMidlet1;
  }
  std::int32_t status = checkPlatformAttribute(preferDescriptor(descriptor, manifest, kAttrConfiguration),
                                               kJadConfigurationMissing, kJadConfigurationUnsupported,
                                               omJad_isSupportedConfiguration);
  if (status != kJadOk) return status;
  return checkPlatformAttribute(preferDescriptor(descriptor, manifest, kAttrProfile), kJadProfileMissing,
                                kJadProfileUnsupported, omJad_isSupportedProfile);
}

namespace {

std::string nameOf(const AttributeNode* node) {
  return std::string(node->name, static_cast<std::size_t>(node->nameLength));
}

std::string quotedValue(const AttributeNode* node) { return omJad_quoted(node->value, node->valueLength); }

// A node whose value breaks its form: which rule it breaks.
std::string describeBadValue(const AttributeNode* node, std::int32_t status) {
  std::string name = nameOf(node);
  // The URL rule is the one with its own status. The other forms share kJadSyntaxError, so the
  // node's id tells them apart, and what remains at the end are the attributes that fail by being
  // empty.
  if (status == kJadNotifyUrlTooLong)
    return name + " has " + std::to_string(node->valueLength) + " bytes; at most 256 are taken.";
  if (node->id == kAttrVersion)
    return name + " " + quotedValue(node) + " is no version: two or three numbers of 0 to 99 joined by dots, "
           "such as 1.0 or 1.0.2.";
  if (node->id == kAttrMidletEntry)
    return name + " " + quotedValue(node) + " is not \"name, icon, class\" (the icon may be left empty).";
  return name + " has no value.";
}

std::string supportedConfiguration() {
  std::int32_t length = 0;
  const char* own = omJad_getSupportedVersion(0, &length, nullptr);
  // A null pointer or the length -1 of a failed lookup gives an empty string instead of an invalid
  // range.
  return std::string(own ? own : "", static_cast<std::size_t>(own && length > 0 ? length : 0));
}

std::string describeUnsupported(const AttributeNode* node, std::int32_t status) {
  std::string shown = nameOf(node) + " " + quotedValue(node) + " is not supported: ";
  if (status == kJadConfigurationUnsupported) return shown + "the handset takes " + supportedConfiguration() + " and CLDC-1.0.";
  return shown + "the handset takes MIDP-2.0 and MIDP-1.0.";
}

// Doubles as a test: null means that the status is not about a missing attribute, and
// omJad_describeCheckFailure then goes on to other causes.
const char* missingName(std::int32_t status) {
  switch (status) {
    case kJadNameMissing: return "MIDlet-Name";
    case kJadVendorMissing: return "MIDlet-Vendor";
    case kJadVersionMissing: return "MIDlet-Version";
    case kJadJarUrlMissing: return "MIDlet-Jar-URL";
    case kJadJarSizeMissing: return "MIDlet-Jar-Size";
    case kJadProfileMissing: return "MicroEdition-Profile";
    case kJadConfigurationMissing: return "MicroEdition-Configuration";
    default: return nullptr;
  }
}

// Either node may be null, since a missing identity attribute also counts as a difference. With no
// vendor in the manifest the sentence ends in "the manifest has none."
std::string describeDifference(const char* name, const AttributeNode* inDescriptor, const AttributeNode* inManifest) {
  std::string descriptorText = inDescriptor ? "says " + quotedValue(inDescriptor) : "has none";
  std::string manifestText = inManifest ? quotedValue(inManifest) : "has none";
  return std::string(name) + " differs: the descriptor " + descriptorText + ", the manifest " + manifestText + ".";
}

}  // namespace

std::string omJad_describeCheckFailure(const AttributeSet* set, bool descriptorRules, std::int32_t status) {
  if (!isValidSet(set)) return std::string();
  const char* source = descriptorRules ? "the descriptor" : "the manifest";
  // The check stopped at its first failing node, so the first node here that gives the same status
  // is the one it meant. This holds only if set and descriptorRules are those of the failed check.
  for (const AttributeNode* node = set->nodes; node != nullptr; node = node->next)
    if (checkNodeValue(node, descriptorRules) == status && status != kJadOk) return describeBadValue(node, status);
  if (const char* missing = missingName(status)) return std::string(missing) + " is missing from " + source + ".";
  // The id -1 marks a status that is not about platform support; the lookup is then skipped and
  // the result is empty.
  std::int32_t id = status == kJadConfigurationUnsupported ? kAttrConfiguration
                    : status == kJadProfileUnsupported    ? kAttrProfile
                                                          : -1;
  if (const AttributeNode* node = id < 0 ? nullptr : omArchive_findAttributeById(set->nodes, id))
    return describeUnsupported(node, status);
  return std::string();
}

std::string omJad_describeVerifyFailure(const AttributeSet* descriptor, const AttributeSet* manifest,
                                        std::int32_t status) {
  // Both sets are tested as in the check itself, so a refused argument gives an empty text and the
  // code below can read the nodes.
  if (!isValidSet(manifest) || (descriptor != nullptr && !isValidSet(descriptor))) return std::string();
  struct Identity {
    std::int32_t status, id;
    const char* name;
  } constexpr kIdentities[] = {{kJadNameDiffers, kAttrName, "MIDlet-Name"},
                               {kJadVendorDiffers, kAttrVendor, "MIDlet-Vendor"},
                               {kJadVersionDiffers, kAttrVersion, "MIDlet-Version"}};
  // These codes arise when there is a descriptor to compare; without one the status matches
  // nothing here and falls through.
  for (const Identity& identity : kIdentities)
    if (status == identity.status && descriptor != nullptr)
      return describeDifference(identity.name, omArchive_findAttributeById(descriptor->nodes, identity.id),
                                omArchive_findAttributeById(manifest->nodes, identity.id));
  if (status == kJadSharedAttributeDiffers && descriptor != nullptr) {
    // Repeats the walk of checkSharedValuesEqual in the same order, so the first difference found
    // is the one that ended the check.
    for (const AttributeNode* node = descriptor->nodes; node != nullptr; node = node->next) {
      const AttributeNode* other = omArchive_findAttribute(manifest->nodes, node->name, node->nameLength);
      if (other != nullptr && !omArchive_equalsCounted(node->value, node->valueLength, other->value, other->valueLength))
        return describeDifference(nameOf(node).c_str(), node, other) +
               " A trusted application's descriptor and manifest must agree on every attribute they share.";
    }
  }
  const char* both = descriptor != nullptr ? "both the descriptor and the manifest" : "the manifest";
  if (status == kJadNoMidlet1) return std::string("MIDlet-1 is missing from ") + both + ".";
  // Both codes have a case in missingName, so the string below is not built from null.
  if (status == kJadProfileMissing || status == kJadConfigurationMissing)
    return std::string(missingName(status)) + " is missing from " + both + ".";
  // Configuration comes before profile, as in the check: when both are empty, the configuration is
  // named. The node is chosen by preferDescriptor again, so the value quoted is the one that was
  // judged.
  for (std::int32_t id : {kAttrConfiguration, kAttrProfile}) {
    const AttributeNode* node = preferDescriptor(descriptor, manifest, id);
    if (node == nullptr) continue;
    // In the verify step a syntax error comes from an empty configuration or profile, so the
    // length is enough to find which.
    if (status == kJadSyntaxError && node->valueLength == 0) return nameOf(node) + " has no value.";
    bool unsupported = id == kAttrConfiguration ? status == kJadConfigurationUnsupported : status == kJadProfileUnsupported;
    if (unsupported) return describeUnsupported(node, status);
  }
  return std::string();
}

}  // namespace quor
