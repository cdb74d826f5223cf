// The demo records of the reference lists: the shop's categories and its
// sales tax.
#include "core/demo/demo.hpp"

#include <string>

#include "catalog/reference/handlers.hpp"

namespace talvora::catalog::reference {

// Registers a seeder that gives a demo business of kind "pos" two root categories and one active
// tax of 5%, stored as 500; other kinds get nothing from it. The static initialiser runs once, so
// calling this again does not add the seeder twice. The inserts happen when the seeder is run.
void register_demo() {
    static const bool once = (demo::add_seeder([](data::Session& s, const demo::DemoBusiness& b) {
                                  if (b.kind != "pos") return;
                                  for (const char* name : {"Phones", "Accessories"})
                                      s.insert("INSERT INTO categories (business_id, name) VALUES (?, ?)",
                                               {b.business_id, std::string(name)});
                                  s.insert("INSERT INTO taxes (business_id, name, percentage_bp, is_active) "
                                           "VALUES (?, 'Sales Tax', 500, 1)",
                                           {b.business_id});
                              }),
                              true);
    (void)once;
}

}  // namespace talvora::catalog::reference
