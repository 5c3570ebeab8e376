/*
 * Connects the VM to the emulator for the length of one object's life. The constructor installs
 * the engine parts and then points four text outputs at two small adapters; the destructor clears
 * those four outputs and leaves the engine parts installed. The routes are set through free
 * functions, not kept in the object.
 */
#include "ams/appbase/vm_console.h"

#include <cstring>

#include "vmhost/kdwp/kdwp_agent.h"
#include "interp/engine/interpreter.h"
#include "interp/precheck/precheck_method.h"
#include "vm/execution/exceptions.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/RkPorting.h"
#include "vm/startup/vm_startup.h"
#include "vm/support/vm_fatal.h"
#include "vm/support/vm_printf.h"

namespace {

void consoleText(const char* text) { PsaiGetGuiServices().consoleAppend(text, std::strlen(text)); }
int consolePutChar(int character) { return RkConsolePutChar(character) < 0 ? -1 : 0; }

}  // namespace

VmRunEnvironment::VmRunEnvironment() {
  quor::setInterpreterLoop(quor::interpret);
  quor::installPrecheckRewriter();
  quor::installKdwpAgent();
  vmPrintfSetConsoleOutput(&consolePutChar);
  quor::setVmAlertSink(&consoleText);
  quor::setVmReportSink(&consoleText);
  quor::setKdwpNoticeSink(&consoleText);
}

VmRunEnvironment::~VmRunEnvironment() {
  vmPrintfSetConsoleOutput(nullptr);
  quor::setVmAlertSink(nullptr);
  quor::setVmReportSink(nullptr);
  quor::setKdwpNoticeSink(nullptr);
}
