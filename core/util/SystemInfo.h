#pragma once

#include <string>

namespace quillby {

// The computer's name (the host name), sent as "device_name" at sign-in; "" when unknown.
std::string GetDeviceName();

}  // namespace quillby
