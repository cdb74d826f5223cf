// talvora-fake-google: the local Google stand-in (fake_google.hpp) as a
// program, for end-to-end runs: serves on 127.0.0.1 and a free port with a
// few spreadsheets, prints "talvora-fake-google listening on <address>" and
// runs until it is stopped.
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

#include "fake_google.hpp"

namespace {
volatile std::sig_atomic_t stop = 0;
void on_signal(int) { stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    std::string id = "fake-client-id", secret = "fake-client-secret";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--client-id")) id = argv[i + 1];
        else if (!std::strcmp(argv[i], "--client-secret")) secret = argv[i + 1];
    }
    std::signal(SIGTERM, on_signal);
    std::signal(SIGINT, on_signal);
    talvora::test::FakeGoogle google(id, secret);
    google.set_page_size(2);  // the spreadsheet list comes in pages
    google.add_spreadsheet("sheet-stock", "Spring stock list",
                           {{"Products",
                             {{"Name", "SKU", "Barcode", "Category", "Price", "MinSellingPrice", "Cost", "Stock"},
                              {"Sheet Lamp", "SHEET-LAMP", "", "", "25.00", "", "12.50", "8"},
                              {"Sheet Kettle", "SHEET-KETTLE", "", "", "40", "", "21", "3"}}},
                            {"Archive", {{"Name"}, {"Old thing"}}}});
    google.add_spreadsheet("sheet-sales", "Store sales",
                           {{"Sales Data",
                             {{"Date", "Customer", "Customer Order Number", "Payout", "QTY", "Tracking Number",
                               "Order Number", "Delivery Date", "Order Status", "Unit Cost", "Tax"},
                              {"2026-06-01", "Sheet Buyer", "CON-9", "150.00", "1", "TRK-9", "ORD-9", "2026-06-04",
                               "Received", "80.00", "5.00"}}}});
    google.add_spreadsheet("sheet-empty", "Empty notes", {{"Sheet1", {}}});
    std::cout << "talvora-fake-google listening on " << google.base_url() << std::endl;
    while (!stop) ::pause();
    return 0;
}
