#pragma once

#include <string>
#include <vector>

namespace quillby {

// The device identifier: 32 lower-case hexadecimal characters, the same at every run on one
// machine. It is an HMAC-SHA-256 of the machine id under a fixed application label, so the raw
// machine id never leaves the machine.
std::string ComputeDeviceId();

// The same, reading the first of these files that holds a machine id (tests pass their own).
// With none readable, the host name stands in for the machine id.
std::string ComputeDeviceIdFromFiles(const std::vector<std::string>& machineIdFiles);

// The identifier derived from one machine id text (surrounding blanks and line ends ignored).
std::string DeviceIdForMachineId(const std::string& machineId);

}  // namespace quillby
