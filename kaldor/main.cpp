// The run: banner, classification, the item for the type, one operation, the report.
#include <array>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "kaldor/kaldor.h"
#include "kaldor/option_items.h"
#include "kaldor/record_tags.h"
#include "kaldor/tokens.h"
#include "kaldor/vpro_configuration.h"

namespace kaldor {

namespace {

constexpr std::string_view kVersion = "1.02";

constexpr std::array<std::string_view, 16> kUsage = {
    "\nUsage: KALDOR.EXE [CMD] [TYPE] {string}",
    "CMD    = READ/WRITE/CHECK/MODIFY/GENERATE   (REQUIRED)",
    "TYPE   = SERIAL/ASSET/MODEL/ID/SKU/CHANID/WALLPAPER     (REQUIRED)",
    "string = serial number/asset tag/model name/id/sku number/mb serial/channel id/wallpaper/...",
    "         file name/descriptor_state/mgmt_engine_state/...",
    "         override_status (string parameter is optional if CMD=READ)",
    "\nExample: KALDOR read serial",
    "KALDOR write model LM3100",
    "KALDOR modify asset 6622HVS3P025",
    "KALDOR write SKU [sku number]",
    "KALDOR read SKU",
    "KALDOR write CHANID [id]",
    "KALDOR read CHANID",
    "KALDOR write WALLPAPER [wallpaper id]",
    "KALDOR read WALLPAPER",
    "KALDOR generate serial A:\\SN.TXT",
};

template <class Item>
std::unique_ptr<AssetItem> make(ItemContext& ctx) {
    return std::make_unique<Item>(ctx);
}

struct ItemKind {
    uint16_t type;
    bool system_unit_only;  // the unit value must be SYSTEM (0)
    std::unique_ptr<AssetItem> (*create)(ItemContext&);
};

constexpr std::array kItems = {
    ItemKind{kSerial, true, make<SerialTag>}, ItemKind{kAsset, true, make<AssetTag>},
    ItemKind{kModel, false, make<ModelTag>},  ItemKind{kId, true, make<SystemId>},
    ItemKind{kSku, true, make<SkuTag>},       ItemKind{kMbsn, true, make<MbsnTag>},
    ItemKind{kTpm, true, make<TpmValue>},     ItemKind{kVPro, false, make<VProConfiguration>},
    ItemKind{kChanId, true, make<ChannelId>}, ItemKind{kWallpaper, true, make<Wallpaper>},
};

const ItemKind* item_kind(uint16_t type) {
    for (const auto& k : kItems) {
        if (k.type == type) return &k;
    }
    return nullptr;
}

void unknown(pc::TextOut& err, std::string_view what, uint16_t value) {
    err << "Unknown " << what << " input=0x" << hex_word(value) << pc::endl;
}

// Runs the command on the item; nullopt for a command outside the table.
std::optional<Status> perform(AssetItem& item, uint16_t type, uint16_t command, Buffer& text) {
    switch (command) {
        case kRead: return item.read(text);
        case kWrite: return item.write(text);
        case kCheck: return item.check(text);
        case kModify: return item.modify(text);
        case kGenerate: return item.generate(text);
        case kReboot:
            return type == kVPro ? static_cast<VProConfiguration&>(item).commit() : Status{0};
        default: return std::nullopt;
    }
}

int run(pc::Pc& pc, int argc, char** argv) {
    pc::TextOut& out = pc.host().out();
    pc::TextOut& err = pc.host().err();
    out << '\n' << "Assets Utility Version " << kVersion << pc::endl;

    DataSegment data(pc.memory());
    Buffer text(data);
    TokenParser parser(text);
    if (parser.parse(argc, argv) == 1) {
        for (std::string_view line : kUsage) out << line << pc::endl;
        return 1;
    }
    const ItemKind* kind = item_kind(parser.type());
    if (!kind) {
        unknown(err, "TYPE_TOKEN", parser.type());
        return 3;
    }
    if (kind->system_unit_only && parser.unit() != 0) {
        unknown(err, "UUT_TOKEN", parser.unit());
        return 4;
    }

    AssetBios bios(pc, data);
    ItemContext ctx{bios, out, err, pc.host().in()};
    std::unique_ptr<AssetItem> item = kind->create(ctx);
    const uint16_t command = parser.command();
    std::optional<Status> result = perform(*item, kind->type, command, text);
    item.reset();
    if (!result) {
        unknown(err, "CMD_TOKEN", command);
        return 2;
    }
    const Status status = *result;
    // The VPro read, write and commit print their own result lines.
    const bool own_report =
        kind->type == kVPro && command != kCheck && command != kModify && command != kGenerate;
    if (!own_report) {
        if (status != 0) {
            // Negative statuses show as their 16-bit two's complement.
            err << command_token(command) << " failed.  ErrorCode=0x"
                << hex_word(static_cast<uint16_t>(status)) << pc::endl
                << text.text() << pc::endl;
        } else {
            out << "done." << pc::endl;
        }
    }
    return static_cast<uint16_t>(status) & 0xFF;
}

}  // namespace

int main(pc::Pc& pc, int argc, char** argv) {
    try {
        return run(pc, argc, argv);
    } catch (const std::bad_alloc&) {
        // Conventional memory could not hold the program's buffers.
        pc.host().err() << "Not enough memory." << pc::endl;
        return 1;
    }
}

}  // namespace kaldor
