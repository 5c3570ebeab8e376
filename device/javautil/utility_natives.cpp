// Natives of com/ombrel/util/Case and com/ombrel/util/SystemLog.
#include "device/javautil/case_conversion.h"
#include "graphics/lcdui/lcdui_native_support.h"

extern "C" {

void Java_com_ombrel_util_Case_toLower() { quor::pushObjectResult(CaseToLower(lcdui::stringParameter(0))); }

// The handset keeps no system log: the text is accepted and dropped.
void Java_com_ombrel_util_SystemLog_print() {}
void Java_com_ombrel_util_SystemLog_println() {}

}  // extern "C"
