/*
 * Fills an empty catalog with demonstration records. It builds the same JSON bodies a client would
 * send and passes each to a CatalogService create call as a system caller. It first asks
 * row_counts whether any unit, group, product, warehouse or partner exists, and stops without
 * writing if one does. Units and groups are created first, and their returned ids are kept in maps
 * keyed by name and code, because the product bodies find them through those maps. Warehouses and
 * partners follow, and the first failed create ends the load with that error.
 */
#include "catalog/demo.h"

#include "catalog/service.h"

#include <map>
#include <string>
#include <vector>

namespace tavelo::catalog {

namespace {

using nlohmann::json;

// The caller every demo record is created as; the test expects the resulting audit entries to
// carry no user id.
const Caller SYSTEM{0, "admin"};

// One row of the product table. `group` is a group code and `base` and `alternates` hold unit
// names, all looked up in the maps load_demo_catalog fills. Prices, VAT rates and factors stay as
// decimal text, the form the write body reader parses.
struct DemoProduct {
    const char* code;
    const char* name;
    const char* group;
    const char* base;
    const char* vat; // "none", "kct" or a rate
    const char* purchase;
    const char* sale;
    bool lots;
    std::vector<std::pair<const char*, const char*>> alternates;
    const char* origin = nullptr;
    const char* packing = nullptr;
};

// Built once on first call and kept for the life of the process. It holds 36 products; most have
// one alternate unit, three have none and the milk and soft-drink packs have two.
const std::vector<DemoProduct>& demo_products() {
    static const std::vector<DemoProduct> products = {
        {"CF-RX500", "Cà phê rang xay 500g", "CAFE", "Gói", "8", "85000", "120000", true,
         {{"Thùng", "20"}}, "Việt Nam", "Túi 500g"},
        {"CF-HAT1K", "Cà phê hạt Arabica 1kg", "CAFE", "Gói", "8", "210000", "285000", true,
         {{"Thùng", "10"}}, "Việt Nam", "Túi 1kg"},
        {"CF-HT3IN1", "Cà phê hòa tan 3in1 hộp 18 gói", "CAFE", "Hộp", "8", "48000", "62000", true,
         {{"Thùng", "24"}}, "Việt Nam"},
        {"CF-PHIN", "Cà phê phin giấy Robusta", "CAFE", "Hộp", "8", "36000", "52000", true,
         {{"Thùng", "30"}}},
        {"TRA-XANH", "Trà xanh Thái Nguyên 200g", "TRA", "Gói", "5", "65000", "95000", true,
         {{"Thùng", "40"}}, "Thái Nguyên"},
        {"TRA-OLONG", "Trà Ô long Lâm Đồng 250g", "TRA", "Gói", "5", "120000", "165000", true,
         {{"Thùng", "30"}}, "Lâm Đồng"},
        {"TRA-SEN", "Trà sen Tây Hồ hộp quà", "TRA", "Hộp", "5", "310000", "420000", true, {}},
        {"TRA-TUI", "Trà túi lọc hoa cúc", "TRA", "Hộp", "5", "28000", "39000", true,
         {{"Thùng", "48"}}},
        {"DG-TRANG", "Đường kính trắng 1kg", "GIAVI", "Gói", "kct", "19500", "23000", false,
         {{"Bao", "50"}}},
        {"DG-NAU", "Đường nâu mía 500g", "GIAVI", "Gói", "kct", "17000", "22000", false,
         {{"Thùng", "20"}}},
        {"MUOI-IOT", "Muối i-ốt 500g", "GIAVI", "Gói", "kct", "4500", "6000", false,
         {{"Bao", "100"}}},
        {"NM-PQ", "Nước mắm Phú Quốc 40 độ đạm", "GIAVI", "Chai", "10", "68000", "89000", true,
         {{"Thùng", "12"}}, "Phú Quốc", "Chai 500ml"},
        {"NM-NT", "Nước mắm Nha Trang 500ml", "GIAVI", "Chai", "10", "42000", "58000", true,
         {{"Thùng", "12"}}, "Khánh Hòa"},
        {"TIEU-DEN", "Tiêu đen Chư Sê 100g", "GIAVI", "Gói", "kct", "26000", "35000", true,
         {{"Thùng", "50"}}, "Gia Lai"},
        {"DAU-AN", "Dầu ăn thực vật 1 lít", "GIAVI", "Chai", "10", "38000", "46000", true,
         {{"Thùng", "12"}}},
        {"GAO-ST25", "Gạo ST25 túi 5kg", "GAO", "Túi", "kct", "145000", "180000", true,
         {{"Bao", "5"}}, "Sóc Trăng"},
        {"GAO-TAM", "Gạo tám thơm Điện Biên 10kg", "GAO", "Bao", "kct", "230000", "275000", true,
         {}, "Điện Biên"},
        {"GAO-NEP", "Gạo nếp cái hoa vàng 2kg", "GAO", "Túi", "kct", "72000", "90000", true,
         {{"Bao", "10"}}},
        {"MI-GOI", "Mì gói tôm chua cay", "THUCPHAM", "Gói", "8", "3200", "4500", true,
         {{"Thùng", "30"}}},
        {"BANH-QUY", "Bánh quy bơ hộp thiếc 400g", "THUCPHAM", "Hộp", "8", "78000", "105000", true,
         {{"Thùng", "12"}}},
        {"KEO-DUA", "Kẹo dừa Bến Tre 400g", "THUCPHAM", "Gói", "8", "32000", "45000", true,
         {{"Thùng", "40"}}, "Bến Tre"},
        {"HAT-DIEU", "Hạt điều rang muối 500g", "THUCPHAM", "Hũ", "8", "145000", "190000", true,
         {{"Thùng", "24"}}, "Bình Phước"},
        {"SUA-TUOI", "Sữa tươi tiệt trùng 180ml", "SUA", "Hộp", "8", "6800", "8500", true,
         {{"Lốc", "4"}, {"Thùng", "48"}}},
        {"SUA-DAC", "Sữa đặc có đường 380g", "SUA", "Lon", "8", "21000", "27000", true,
         {{"Thùng", "48"}}},
        {"SUA-CHUA", "Sữa chua ăn có đường", "SUA", "Hộp", "8", "5500", "7000", true,
         {{"Lốc", "4"}, {"Thùng", "48"}}},
        {"NUOC-SUOI", "Nước suối 500ml", "NUOC", "Chai", "10", "3500", "5000", true,
         {{"Thùng", "24"}}},
        {"NUOC-NGOT", "Nước ngọt có ga lon 330ml", "NUOC", "Lon", "10", "7200", "10000", true,
         {{"Lốc", "6"}, {"Thùng", "24"}}},
        {"BIA-LON", "Bia lon 330ml", "NUOC", "Lon", "10", "11500", "15000", true,
         {{"Thùng", "24"}}},
        {"NUOC-CAM", "Nước cam ép 1 lít", "NUOC", "Chai", "10", "29000", "39000", true,
         {{"Thùng", "12"}}},
        {"XA-PHONG", "Xà phòng thơm 90g", "HOAPHAM", "Bánh", "10", "9000", "13000", false,
         {{"Thùng", "72"}}},
        {"NUOC-RUA", "Nước rửa chén hương chanh 750ml", "HOAPHAM", "Chai", "10", "21000", "29000",
         false, {{"Thùng", "12"}}},
        {"BOT-GIAT", "Bột giặt 3kg", "HOAPHAM", "Túi", "10", "98000", "125000", false,
         {{"Thùng", "4"}}},
        {"KHAN-GIAY", "Khăn giấy rút 180 tờ", "HOAPHAM", "Gói", "10", "12000", "17000", false,
         {{"Thùng", "30"}}},
        {"TUI-NILON", "Túi ni-lông đựng hàng 1kg", "VATTU", "Kg", "10", "42000", "55000", false,
         {}},
        {"THUNG-CT", "Thùng các-tông 5 lớp", "VATTU", "Cái", "10", "8500", "12000", false,
         {{"Bó", "25"}}},
        {"BANG-DINH", "Băng dính trong 5cm", "VATTU", "Cuộn", "10", "11000", "16000", false,
         {{"Thùng", "72"}}},
    };
    return products;
}

// A null pointer becomes JSON null, so an unset optional member is sent as null, which the
// optional readers accept, rather than left out.
json text_or_null(const char* text) {
    return text ? json(text) : json(nullptr);
}

// Builds a complete partner body with every member present. Email, bank account, representative
// and note are always null, paymentDays is a number only when given, and each partner is active.
json partner(const char* code, const char* name, bool supplier, bool customer,
             const char* tax_code, const char* phone, const char* address, const char* contact,
             std::optional<int> payment_days) {
    return {{"code", code},
            {"name", name},
            {"isSupplier", supplier},
            {"isCustomer", customer},
            {"taxCode", text_or_null(tax_code)},
            {"phone", text_or_null(phone)},
            {"contactName", text_or_null(contact)},
            {"email", nullptr},
            {"address", text_or_null(address)},
            {"bankAccount", nullptr},
            {"representative", nullptr},
            {"representativeTitle", nullptr},
            {"note", nullptr},
            {"paymentDays", payment_days ? json(*payment_days) : json(nullptr)},
            {"isActive", true}};
}

// Eleven partners: five suppliers with payment terms, five customers without, and one that is
// both.
const std::vector<json>& demo_partners() {
    static const std::vector<json> partners = {
        partner("NCC-TRUNGNGUYEN", "Công ty CP Cà phê Cao Nguyên", true, false, "0301234567",
                "0262 3855 123", "12 Lê Duẩn, TP. Buôn Ma Thuột, Đắk Lắk", "Nguyễn Văn Hùng",
                30),
        partner("NCC-TANCUONG", "Công ty TNHH Chè Tân Cương", true, false, "4600123456",
                "0208 3646 888", "Xã Tân Cương, TP. Thái Nguyên", "Đỗ Thị Lan", 15),
        partner("NCC-PHUQUOC", "Cơ sở nước mắm Hưng Thịnh", true, false, "1700456789",
                "0297 3846 111", "Khu phố 1, Dương Đông, Phú Quốc, Kiên Giang", "Trần Văn Thịnh",
                45),
        partner("NCC-SOCTRANG", "HTX Lúa gạo Mỹ Xuyên", true, false, "2200987654",
                "0299 3851 222", "Thị trấn Mỹ Xuyên, Sóc Trăng", "Lâm Thị Hoa", 30),
        partner("NCC-BAOBI", "Công ty TNHH Bao bì Phương Nam", true, false, "0312345678",
                "028 3756 4455", "Lô B2, KCN Tân Bình, TP. Hồ Chí Minh", "Phạm Minh Tuấn", 60),
        partner("KH-COOPHN", "Siêu thị Đông Đô", false, true, "0101122334", "024 3822 5566",
                "25 Phố Huế, Hai Bà Trưng, Hà Nội", "Vũ Thu Trang", std::nullopt),
        partner("KH-BACHHOA", "Cửa hàng tạp hóa Bà Sáu", false, true, nullptr, "0903 456 789",
                "88 Nguyễn Trãi, Quận 5, TP. Hồ Chí Minh", "Bà Sáu", std::nullopt),
        partner("KH-NHAHANG", "Nhà hàng Sen Hồ Tây", false, true, "0105566778", "024 3718 9999",
                "614 Lạc Long Quân, Tây Hồ, Hà Nội", "Lê Quốc Bảo", std::nullopt),
        partner("KH-DANANG", "Công ty TNHH Phân phối Miền Trung", false, true, "0401234987",
                "0236 3812 345", "45 Nguyễn Văn Linh, Hải Châu, Đà Nẵng", "Hoàng Thị Mai",
                std::nullopt),
        partner("KH-CANTHO", "Đại lý Hai Lúa", false, true, "1801239876", "0292 3733 456",
                "120 đường 30/4, Ninh Kiều, Cần Thơ", "Nguyễn Văn Tư", std::nullopt),
        partner("DT-MINHPHAT", "Công ty CP Thương mại Minh Phát", true, true, "0109876543",
                "024 3555 7788", "Số 9 Trần Duy Hưng, Cầu Giấy, Hà Nội", "Đặng Minh Phát", 30),
    };
    return partners;
}

// Turns a create call's result into the new record's id, taken from the "id" member of the
// returned record; an error is passed on unchanged.
Result<std::int64_t, Error> created_id(Result<json, Error> created) {
    if (!created) {
        return unexpected(created.error());
    }
    return (*created)["id"].get<std::int64_t>();
}

// Sums the maintained per-table counts of the five catalog tables instead of counting rows. Any
// record in any of them makes the catalog count as not empty.
Result<bool, Error> catalog_is_empty(db::Database& db) {
    auto rows = db.read([](db::Connection& conn) {
        return conn.scalar("SELECT SUM(n) FROM row_counts WHERE name IN ('uoms', "
                           "'product_groups', 'products', 'warehouses', 'partners')");
    });
    if (!rows) {
        return unexpected(rows.error());
    }
    return *rows == 0;
}

} // namespace

// The emptiness check comes before any write, so a catalog with even one record is left untouched.
// Records created before a failed create are not removed here.
Result<DemoOutcome, Error> load_demo_catalog(db::Database& db) {
    auto empty = catalog_is_empty(db);
    if (!empty) {
        return unexpected(empty.error());
    }
    if (!*empty) {
        return DemoOutcome::CatalogNotEmpty;
    }
    const CatalogService service(db);

    // Maps each unit name to its new id; every base and alternate unit named in the product table
    // must be among these fourteen, or the at() lookups below throw.
    std::map<std::string, std::int64_t> units;
    for (const char* name : {"Gói", "Hộp", "Thùng", "Chai", "Lon", "Lốc", "Bao", "Túi", "Hũ",
                             "Bánh", "Kg", "Cái", "Bó", "Cuộn"}) {
        auto id = created_id(service.create_uom({{"name", name}}, SYSTEM));
        if (!id) {
            return unexpected(id.error());
        }
        units[name] = *id;
    }
    std::map<std::string, std::int64_t> groups;
    // The nine group codes here are the values DemoProduct::group uses.
    const std::pair<const char*, const char*> group_list[] = {
        {"CAFE", "Cà phê"},        {"TRA", "Trà"},       {"GIAVI", "Gia vị"},
        {"GAO", "Gạo"},            {"THUCPHAM", "Thực phẩm khô"}, {"SUA", "Sữa"},
        {"NUOC", "Đồ uống"},      {"HOAPHAM", "Hóa mỹ phẩm"},   {"VATTU", "Vật tư đóng gói"},
    };
    for (const auto& [code, name] : group_list) {
        auto id = created_id(service.create_group({{"code", code}, {"name", name}}, SYSTEM));
        if (!id) {
            return unexpected(id.error());
        }
        groups[code] = *id;
    }
    for (const DemoProduct& p : demo_products()) {
        json alternates = json::array();
        for (const auto& [unit, factor] : p.alternates) {
            // Each alternate unit is sent by id with its factor as text, for example {"uomId": id
            // of "Thùng", "factor": "20"} for CF-RX500.
            alternates.push_back({{"uomId", units.at(unit)}, {"factor", factor}});
        }
        const std::string vat = p.vat;
        // A VAT value other than "none" or "kct" is a rate. For "8" the type becomes "rate" and
        // the rate "8"; for "kct" the type is "kct" and the rate null.
        const bool rate = vat != "none" && vat != "kct";
        // Every product gets a minimum stock of "10" and its prices as decimal text; origin and
        // packing are null where the table leaves them out.
        json body = {{"code", p.code},
                     {"name", p.name},
                     {"origin", text_or_null(p.origin)},
                     {"packing", text_or_null(p.packing)},
                     {"groupId", groups.at(p.group)},
                     {"baseUomId", units.at(p.base)},
                     {"trackLot", p.lots},
                     {"defaultVatType", rate ? "rate" : vat},
                     {"defaultVatRate", rate ? json(vat) : json(nullptr)},
                     {"minStock", "10"},
                     {"defaultPurchasePrice", p.purchase},
                     {"defaultSalePrice", p.sale},
                     {"uoms", std::move(alternates)}};
        if (auto id = created_id(service.create_product(body, SYSTEM)); !id) {
            return unexpected(id.error());
        }
    }
    // Three active warehouses, created after the products and before the partners.
    const json warehouses[] = {
        {{"code", "KHO-HN"}, {"name", "Kho Hà Nội"},
         {"address", "Lô C5, KCN Ngọc Hồi, Thanh Trì, Hà Nội"}, {"isActive", true}},
        {{"code", "KHO-HCM"}, {"name", "Kho TP. Hồ Chí Minh"},
         {"address", "Số 18 đường số 7, KCN Tân Tạo, Bình Tân, TP. Hồ Chí Minh"},
         {"isActive", true}},
        {{"code", "KHO-DN"}, {"name", "Kho Đà Nẵng"},
         {"address", "Đường số 3, KCN Hòa Khánh, Liên Chiểu, Đà Nẵng"}, {"isActive", true}},
    };
    for (const json& warehouse : warehouses) {
        if (auto id = created_id(service.create_warehouse(warehouse, SYSTEM)); !id) {
            return unexpected(id.error());
        }
    }
    for (const json& body : demo_partners()) {
        if (auto id = created_id(service.create_partner(body, SYSTEM)); !id) {
            return unexpected(id.error());
        }
    }
    // Reached only when every create above succeeded.
    return DemoOutcome::Loaded;
}

} // namespace tavelo::catalog
