// relocator: moves an old per-machine installation's database, "PrgCfg.crx", reader resources and
// thumbnails into the per-user data folder "nuv". Silent on success; an error is one line
// "<error class>: <message>" on standard output. Exit code 0 in every case.

#include <cxxabi.h>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <typeinfo>

#include "tools/relocator/DataRelocation.h"

namespace {

std::string ErrorClassName(const std::exception& e)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(e).name();
    // The library's inline ABI namespace is not part of the name a reader knows.
    for (size_t at; (at = name.find("__cxx11::")) != std::string::npos;)
        name.erase(at, 9);
    return name;
}

}  // namespace

int main()
{
    try {
        quillby::relocator::RelocateOldData(quillby::relocator::DefaultRelocationPlaces());
    } catch (const std::exception& e) {
        std::cout << ErrorClassName(e) << ": " << e.what() << std::endl;
    }
    return 0;
}
