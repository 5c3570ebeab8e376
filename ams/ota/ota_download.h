// Fetching an application's archive over HTTP for the installer, with one retry with the
// userpass.txt credentials after a 401 or 407.
// The credentials go only to the server the descriptor came from; after a 407 they are
// sent as Proxy-Authorization. The receive buffer holds the archive's declared size
// and room for the response header.
#pragma once

#include <cstdint>
#include <string>

#include "ams/ota/ota_http_client.h"

// 0 with the archive in *jar; otherwise the install result (-4 no memory, -2 not found
// or not whole within the read time-out, -1 size mismatch, -6 ended by cancelCheck) with
// *status set and the numbered error line printed (and why, after it).
// mayAuthenticate: whether this host may be sent the credentials; progress hears each read.
std::int32_t NAppOtaDownloadJar(const std::string& url, std::int32_t expectedSize, bool mayAuthenticate,
                                std::string* jar, std::int32_t* status, NAppOtaCancelCheck cancelCheck = nullptr,
                                NAppOtaProgress progress = nullptr);

// Whether two http URLs name the same host and port (any letter case in the host).
bool NAppOtaSameServer(const std::string& a, const std::string& b);
