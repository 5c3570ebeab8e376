/*
 * Maps install status codes to two separate sets of fixed texts by using the code minus 900 as a
 * table index. The strings are static, so callers may keep the pointers and must not free them.
 */
#include "ams/ota/install_status.h"

// The entries must stay in code order without gaps: 904 reads entry 4, "904 Jar size mismatch.".
// The range check comes before the indexing, so 912, which has no entry here, gives "Failed!!"
// like any other code.
const char* NAppInstallStatusText(std::int32_t status) {
  static const char* const kTexts[] = {
      "900 Success.",          "901 Insufficient memory.",   "902 User cancelled.",         "903 Loss of service.",
      "904 Jar size mismatch.", "905 Attribute mismatch.",    "906 Invalid descriptor.",     "907 Invalid jar.",
      "908 Incompatible conf/prof.", "909 Authentication failure.", "910 Authorization failure.",
      "911 Push registration failure."};
  return status >= 900 && status <= 911 ? kTexts[status - 900] : "Failed!!";
}

// This table has one entry more, so 912 reads entry 12. A null result means there is no text for
// the code, and callers have to test for it.
const char* NAppInstallNotificationText(std::int32_t status) {
  static const char* const kTexts[] = {"900 Success",
                                       "901 Insufficient Memory",
                                       "902 User Cancelled",
                                       "903 Loss of Service",
                                       "904 JAR size mismatch",
                                       "905 Attribute Mismatch",
                                       "906 Invalid Descriptor",
                                       "907 Invalid JAR",
                                       "908 Incompatible Configuration or Profile",
                                       "909 Application authentication failure",
                                       "910 Application authorization failure",
                                       "911 Push registration failure",
                                       "912 Deletion Notification"};
  return status >= 900 && status <= 912 ? kTexts[status - 900] : nullptr;
}
