// Install-time rules: required attributes, value forms, descriptor against manifest.
#include "archive/jad_attributes.h"

namespace quor {

namespace {

constexpr std::int32_t kMaxNotifyUrlLength = 256;

bool isValidSet(const AttributeSet* set) { return set != nullptr && set->tag == kAttributeSetTag; }

// "name,icon,class": no leading comma, two commas, something after the second
// (the icon field may be empty).
bool hasMidletEntryForm(const char* value, std::int32_t length) {
  if (length < 1 || value[0] == ',') return false;
  std::int32_t first = omJad_indexOf(value, 1, length, ",", 1);
  if (first < 0) return false;
  std::int32_t second = omJad_indexOf(value, first + 1, length, ",", 1);
  return second >= 0 && second + 1 < length;
}

std::int32_t checkNodeValue(const AttributeNode* node, bool descriptorRules) {
  switch (node->id) {
    case kAttrJarUrl:
    case kAttrJarSize:
      return (descriptorRules && node->valueLength == 0) ? kJadSyntaxError : kJadOk;
    case kAttrName:
    case kAttrVendor:
      return node->valueLength == 0 ? kJadSyntaxError : kJadOk;
    case kAttrVersion:
      return omJad_isValidVersion(node->value, node->valueLength) ? kJadOk : kJadSyntaxError;
    case kAttrInstallNotify:
    case kAttrDeleteNotify:
      return node->valueLength > kMaxNotifyUrlLength ? kJadNotifyUrlTooLong : kJadOk;
    case kAttrMidletEntry:
      return hasMidletEntryForm(node->value, node->valueLength) ? kJadOk : kJadSyntaxError;
    default:
      return kJadOk;
  }
}

bool hasId(const AttributeSet* set, std::int32_t id) { return omArchive_findAttributeById(set->nodes, id) != nullptr; }

AttributeNode* findNamed(const AttributeSet* set, const char* name, std::int32_t length) {
  return set == nullptr ? nullptr : omArchive_findAttribute(set->nodes, name, length);
}

// An attribute taken from the descriptor when it has it, else from the manifest.
const AttributeNode* preferDescriptor(const AttributeSet* descriptor, const AttributeSet* manifest, std::int32_t id) {
  const AttributeNode* node = descriptor != nullptr ? omArchive_findAttributeById(descriptor->nodes, id) : nullptr;
  return node != nullptr ? node : omArchive_findAttributeById(manifest->nodes, id);
}

std::int32_t checkSharedValuesEqual(const AttributeSet* descriptor, const AttributeSet* manifest) {
  for (const AttributeNode* node = descriptor->nodes; node != nullptr; node = node->next) {
    const AttributeNode* other = omArchive_findAttribute(manifest->nodes, node->name, node->nameLength);
    if (other != nullptr && !omArchive_equalsCounted(node->value, node->valueLength, other->value, other->valueLength)) {
      return kJadSharedAttributeDiffers;
    }
  }
  return kJadOk;
}

std::int32_t checkIdentityMatches(const AttributeSet* descriptor, const AttributeSet* manifest) {
  struct Rule {
    std::int32_t id;
    std::int32_t failure;
  };
  constexpr Rule kRules[] = {{kAttrName, kJadNameDiffers}, {kAttrVendor, kJadVendorDiffers}, {kAttrVersion, kJadVersionDiffers}};
  for (const Rule& rule : kRules) {
    const AttributeNode* a = omArchive_findAttributeById(descriptor->nodes, rule.id);
    const AttributeNode* b = omArchive_findAttributeById(manifest->nodes, rule.id);
    if (a == nullptr || b == nullptr || !omArchive_equalsCounted(a->value, a->valueLength, b->value, b->valueLength)) {
      return rule.failure;
    }
  }
  return kJadOk;
}

std::int32_t checkPlatformAttribute(const AttributeNode* node, std::int32_t missing, std::int32_t unsupported,
                                    bool (*isSupported)(const char*, std::int32_t)) {
  if (node == nullptr) return missing;
  if (node->valueLength == 0) return kJadSyntaxError;
  return isSupported(node->value, node->valueLength) ? kJadOk : unsupported;
}

}  // namespace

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
  std::int32_t status = omJad_checkRequiredAttributes(descriptor, true);
  if (status != kJadOk) return status;
  const AttributeNode* configuration = omArchive_findAttributeById(descriptor->nodes, kAttrConfiguration);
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
  return omJad_checkRequiredAttributes(manifest, false);
}

std::int32_t omJad_verifyAgainstManifest(ArchiveContext* context, AttributeSet* descriptor, AttributeSet* manifest,
                                         std::int32_t trusted) {
  if (context == nullptr || !isValidSet(manifest)) return kJadBadArgument;
  if (descriptor != nullptr && !isValidSet(descriptor)) return kJadBadArgument;
  if (trusted == 1) {
    if (descriptor == nullptr) return kJadBadArgument;
    std::int32_t status = checkSharedValuesEqual(descriptor, manifest);
    if (status != kJadOk) return status;
  } else if (descriptor != nullptr) {
    std::int32_t status = checkIdentityMatches(descriptor, manifest);
    if (status != kJadOk) return status;
  }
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

}  // namespace quor
