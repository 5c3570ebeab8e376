// The bodies of the com/ombrel/util/StringKeyHashtable natives: lookups and
// insertions in a java/util/Hashtable whose keys are Strings, comparing keys by their
// characters. Exceptions are raised by class name; the stack-style native wrappers
// pop the receiver and arguments and push what these give.
#pragma once

#include <cstdint>

#include "vm/rom/vm_records.h"

namespace quor {

// h = 31 * h + c over the characters.
std::int32_t hashStringKey(const JavaString* key);
// The same reference, or a java/lang/String with the same characters.
bool stringKeysEqual(const JavaObject* stored, const JavaString* key);

// The value under the key, or null; NullPointerException for a null key.
JavaObject* stringKeyHashtableGet(JavaObject* table, JavaString* key);
bool stringKeyHashtableContainsKey(JavaObject* table, JavaString* key);
// The previous value, or null when a new entry was made. NullPointerException for a
// null key or value, ClassCastException for a key that is not a String; ArrayIndexOutOfBoundsException for a new key when the table is
// at its threshold (it is not grown here).
JavaObject* stringKeyHashtablePut(JavaObject* table, JavaString* key, JavaObject* value);

}  // namespace quor
