// The MIDP-2.0 profile test over MicroEdition-Profile values.
#include <gtest/gtest.h>

#include <string>

#include "ui/text/fep_profile.h"

namespace {

TEST(FepProfile, OneFieldMustBeExactlyMidp20) {
  // Trimming applies around a field, an empty field in the middle does not end the search, and
  // case and trailing characters count.
  struct Case {
    std::string value;
    bool midp20;
  } cases[] = {
      {"MIDP-2.0", true},           {"MIDP-1.0, MIDP-2.0", true}, {" MIDP-2.0\t", true},
      {"MIDP-2.0.1", false},        {"MIDP-1.0", false},          {"", false},
      {"MIDP-2.0x,MIDP-1.0", false}, {"MIDP-1.0,,MIDP-2.0", true}, {"midp-2.0", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FepProfileNamesMidp20(c.value.data(), static_cast<std::int32_t>(c.value.size())), c.midp20) << c.value;
  // A null value with a positive length must be turned down before a field is read.
  EXPECT_FALSE(FepProfileNamesMidp20(nullptr, 8));
}

}  // namespace
