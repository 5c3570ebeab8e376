// The simulator's side of XML-RPC: a method call read out of an HTTP request (with the
// same bounded value reader as the emulator's client) and the HTTP answers it gives.
#pragma once

#include <cstddef>
#include <string>

#include "net/bluetooth/xmlrpc_value.h"

// Requests longer than this are refused (400, and the connection is closed).
inline constexpr std::size_t kSimMaxRequest = 1024 * 1024;

struct SimCall {
  std::string method;
  XmlRpcVariant params;  // an array, one element per param
};

// badHttp: no POST whose length can be read, so nothing after it can be framed (the
// answer is 400 and the connection closes); badCall: a framed body that is no readable
// methodCall (the answer is a fault, and the connection serves on).
enum class SimRequestRead { incomplete, complete, badHttp, badCall };

// Looks at the bytes received on a connection: a whole request is taken off the front
// of `received` and read into `call`.
SimRequestRead SimTakeRequest(std::string* received, SimCall* call);

// "400 Bad Request" with "Connection: close".
std::string SimBadRequest();

// A call's parameter as a text (empty when it is missing or of another kind), or as an
// int (false when it is missing or of another kind).
std::string SimTextParam(const SimCall& call, std::size_t index);
bool SimIntParam(const SimCall& call, std::size_t index, std::int32_t* value);
// The text with its ASCII letters in upper case: addresses and UUIDs compare so.
std::string SimUpper(std::string text);

std::string SimAnswer(const XmlRpcVariant& result);
// A fault struct {faultCode, faultString} (or faultClass when `asClass`).
std::string SimFault(std::int32_t code, const std::string& text, bool asClass = false);
