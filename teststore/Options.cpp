/*
 * Turns the teststore's argv into an Options value, reading flags in order, taking each flag's
 * value from the next argument and filling a default request-log path at the end; UsageText gives
 * the matching help text.
 */
#include "teststore/Options.h"

#include <charconv>

namespace quillby::teststore {
namespace {

// from_chars must use the whole text, so "80x", "" and "+80" fail, and only 0 to 65535 pass, where
// 0 leaves the choice of port to the system.
bool ParsePort(const std::string& text, int& port)
{
    int value = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535)
        return false;
    port = value;
    return true;
}

}  // namespace

std::string UsageText()
{
    return "usage: teststore [--data DIR] [--http-port N] [--https-port N] [--catalogue demo|empty]\n"
           "                 [--request-log FILE] [--request-times] [--fault JSON]...\n"
           "                 [--verify-word WORD] [--offer-version A.B.C.D]\n";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as this flag's value and moves i past it, so a value that looks
        // like a flag is still taken as the value.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        // Help is reported as nullopt with an empty error, which ParseOptions' callers tell apart
        // from a real mistake.
        if (arg == "--help" || arg == "-h") {
            error.clear();
            return std::nullopt;
        } else if (arg == "--data") {
            if (!value(v))
                return std::nullopt;
            options.dataFolder = v;
        } else if (arg == "--http-port" || arg == "--https-port") {
            if (!value(v))
                return std::nullopt;
            // One branch serves both port flags and picks the field to write by the flag's name.
            if (!ParsePort(v, arg == "--http-port" ? options.httpPort : options.httpsPort)) {
                error = "bad port: " + v;
                return std::nullopt;
            }
        } else if (arg == "--catalogue") {
            if (!value(v))
                return std::nullopt;
            if (v != "demo" && v != "empty") {
                error = "--catalogue is demo or empty";
                return std::nullopt;
            }
            // A repeated flag simply overwrites the earlier value, except --fault, whose values
            // pile up in order.
            options.demoCatalogue = v == "demo";
        } else if (arg == "--request-log") {
            if (!value(v))
                return std::nullopt;
            options.requestLog = v;
        } else if (arg == "--request-times") {
            options.requestTimes = true;
        } else if (arg == "--fault") {
            if (!value(v))
                return std::nullopt;
            options.faults.push_back(v);
        } else if (arg == "--verify-word") {
            if (!value(v))
                return std::nullopt;
            options.verifyWord = v;
        } else if (arg == "--offer-version") {
            if (!value(v))
                return std::nullopt;
            options.offeredVersion = v;
        } else {
            error = "unknown option: " + arg;
            return std::nullopt;
        }
    }
    // The default is filled after the loop, so --data counts even when it comes after the other
    // flags.
    if (options.requestLog.empty())
        options.requestLog = options.dataFolder / "requests.jsonl";
    return options;
}

}  // namespace quillby::teststore
