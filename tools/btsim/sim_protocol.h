// The simulator's side of XML-RPC: a method call read out of an HTTP request (with the
// same bounded value reader as the emulator's client) and the HTTP answers it gives.
#pragma once

#include <cstddef>
#include <string>

#include "net/bluetooth/xmlrpc_value.h"

// Requests longer than this are refused (the connection is closed).
inline constexpr std::size_t kSimMaxRequest = 1024 * 1024;

struct SimCall {
  std::string method;
  XmlRpcVariant params;  // an array, one element per param
};

enum class SimRequestRead { incomplete, complete, bad };

// Looks at the bytes received on a connection: a whole request is taken off the front
// of `received` and read into `call`.
SimRequestRead SimTakeRequest(std::string* received, SimCall* call);

std::string SimAnswer(const XmlRpcVariant& result);
// A fault struct {faultCode, faultString} (or faultClass when `asClass`).
std::string SimFault(std::int32_t code, const std::string& text, bool asClass = false);
