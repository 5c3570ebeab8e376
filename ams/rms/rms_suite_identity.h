// The application suite whose record stores the running VM uses (suite keys A and B:
// the MIDlet-Vendor and MIDlet-Name attributes): one set with RmsSetSuiteIdentity, else
// the VM host's current instance (its descriptor's attributes), else, for runs without
// a host (vmrun), the environment variables QUOR_MIDLET_VENDOR and QUOR_MIDLET_NAME
// (ASCII), else "Vendor" and "Suite".
#pragma once

#include <string>

void RmsSetSuiteIdentity(const std::u16string& vendor, const std::u16string& name);
void RmsClearSuiteIdentity();
// which 0: vendor, 1: name.
std::u16string RmsSuiteKey(int which);
