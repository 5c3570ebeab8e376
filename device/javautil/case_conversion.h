// ASCII case conversion of Java Strings: only 'A' to 'Z' (or 'a' to 'z') change.
#pragma once

#include "vm/rom/vm_records.h"

// Null for null; the same String when it holds no letter to change; otherwise a new
// String (a new character array from offset 0) with exactly those letters moved by 32.
quor::JavaString* CaseToLower(quor::JavaString* text);
quor::JavaString* CaseToUpper(quor::JavaString* text);
