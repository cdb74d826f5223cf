// The medical desk: patients and their scans, doctors with their weekly hours
// and portal logins, appointment types and appointments, prescriptions,
// medical invoices with installments, reminders, visits and insurance, and
// the doctor portal, where a doctor sees only the patients met through their
// own appointments.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/app/route.hpp"
#include "core/data/database.hpp"

namespace talvora::industries::medical {

// Every endpoint of this module, under /api/v1/admin/medical and
// /api/v1/doctor; also registers the demo seeder.
std::vector<app::Route> routes();

// Notifies each business of its pending reminders that fell due up to
// `now_minute` ("YYYY-MM-DDTHH:MM", UTC) and were not notified yet. Each
// reminder is claimed with a conditional update first, so concurrent or
// repeated runs notify it once. Returns how many were notified.
int notify_due_reminders(data::Database& db, const std::string& now_minute);

// How often the service runs notify_due_reminders: TALVORA_MEDICAL_REMINDER_SECONDS,
// 60 unless set.
std::chrono::seconds reminder_interval();

}  // namespace talvora::industries::medical
