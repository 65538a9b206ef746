/*
 * Derives the device identifier from the first non-empty machine-id file, or from the host name
 * when there is none. It keys an HMAC-SHA-256 with the fixed application label and writes the
 * first 16 bytes as 32 hex digits.
 */
#include "core/state/DeviceId.h"

#include "core/util/SystemInfo.h"
#include "core/util/TextUtil.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <fstream>
#include <stdexcept>

namespace quillby {
namespace {

constexpr const char* kApplicationLabel = "Quillby E-Library device identifier";

std::string ReadMachineId(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    // Only the first line counts. A missing or unreadable file leaves it empty, which makes the
    // caller try the next file.
    std::getline(in, line);
    return Trim(line);
}

}  // namespace

std::string DeviceIdForMachineId(const std::string& machineId)
{
    const std::string id = Trim(machineId);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    const std::string label = kApplicationLabel;
    if (HMAC(EVP_sha256(), label.data(), static_cast<int>(label.size()),
             reinterpret_cast<const unsigned char*>(id.data()), id.size(), mac, &macLength) == nullptr)
        throw std::runtime_error("HMAC-SHA-256 failed");
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    // Only the first 16 of the 32 MAC bytes are used, each as two digits with the high nibble
    // first: byte 0xA7 gives "a7".
    for (unsigned int i = 0; i < 16; ++i) {
        hex.push_back(kDigits[mac[i] >> 4]);
        hex.push_back(kDigits[mac[i] & 0x0F]);
    }
    return hex;
}

std::string ComputeDeviceIdFromFiles(const std::vector<std::string>& machineIdFiles)
{
    for (const auto& file : machineIdFiles) {
        const std::string id = ReadMachineId(file);
        if (!id.empty())
            return DeviceIdForMachineId(id);
    }
    // The "host:" prefix keeps a host name apart from a machine id with the same text.
    return DeviceIdForMachineId("host:" + GetDeviceName());
}

std::string ComputeDeviceId()
{
    return ComputeDeviceIdFromFiles({"/etc/machine-id", "/var/lib/dbus/machine-id"});
}

}  // namespace quillby
