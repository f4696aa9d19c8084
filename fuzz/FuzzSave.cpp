// The save reader on arbitrary bytes: the file decoding (BOM + Base64), the save JSON and the data
// table JSON. The input goes to the JSON readers both decoded and as it is, so that mutations of
// the JSON are not all lost to Base64 errors. A save that reads must write back to the same map.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "game/data/SaveCodec.h"

namespace {

void CheckJson(std::string_view text) {
    if (auto map = quelt::ParseSaveJson(text)) {
        auto again = quelt::ParseSaveJson(quelt::SaveJson(*map));
        if (!again || !(*again == *map)) std::abort();  // what the game writes, it must read back
    }
    (void)quelt::ParseDataTable(text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto text = quelt::DecodeSaveFile(bytes)) CheckJson(*text);
    CheckJson(bytes);
    return 0;
}
