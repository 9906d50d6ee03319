// A fetched remote configuration body through its parser, and every value it gives through the
// whole-number reading the game applies to it. Besides no fault: a refused body says why, and a
// value read as a whole number is decimal digits with at most a leading minus.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/services/remote_config_service.h"
#include "platform/analytics.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Decimal(const std::string& s) {
    std::size_t start = !s.empty() && s[0] == '-' ? 1 : 0;
    return s.size() > start && s.find_first_not_of("0123456789", start) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> body(data, data + size);
    std::string fault;
    auto values = rb::RemoteConfigService::ParseBody(body, &fault);
    if (!values) {
        Check(!fault.empty());
        return 0;
    }
    for (const auto& [key, text] : *values) {
        rb::ConfigValue value{true, text};
        if (value.AsInt64()) Check(Decimal(text));
    }
    return 0;
}
