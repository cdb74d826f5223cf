// Bookings: the doctor's days and hours, overlaps with the doctor's other
// appointments, two concurrent bookings of one slot, and the doctor portal's
// status changes; the demo clinic and its doctor login.
#include <gtest/gtest.h>

#include <thread>

#include "medical_fixture.hpp"

namespace talvora::test {
namespace {

using Clinic = MedicalTest;

// The bookings build on each other: each accepted one stays in the doctor's day and narrows what
// later lines can book. Reordering them changes the expected statuses.
TEST_F(Clinic, BookingFollowsTheDoctorsHoursAndRefusesOverlaps) {
    const std::string p = patient("Nadia"), q = patient("Tomas");
    const std::string d = doctor("Dr. Osei");
    // The type is linked by name alone: the appointment below gives the same text as its reason
    // and gets these 60 minutes.
    add("appointment-types", {{"name", "Long Consultation"}, {"duration", 60}, {"color", "#112233"}});

    EXPECT_EQ(book(p, d, "2027-01-03", "10:00").status, 409);  // Sunday
    EXPECT_EQ(book(p, d, kMonday, "18:01").status, 409);
    EXPECT_EQ(book(p, d, kMonday, "08:59").status, 409);
    // Both ends of the working day can be booked, and it is the start that counts: 18:00 passes,
    // 18:01 does not.
    EXPECT_EQ(book(p, d, kMonday, "18:00").status, 201);

    auto first = call("POST", path("appointments"), owner,
                      {{"patientId", p}, {"doctorId", d}, {"appointmentDate", kMonday}, {"appointmentTime", "10:00"},
                       {"reason", "Long Consultation"}});
    ASSERT_EQ(first.status, 201) << first.body;
    EXPECT_EQ(first.json()["data"]["duration"], 60);
    // The first visit fills 10:00 to 11:00, so 10:30 falls inside it, while 11:00 below is free
    // because a visit's end does not collide with the next start.
    const auto overlap = book(q, d, kMonday, "10:30");
    EXPECT_EQ(overlap.status, 409);
    // A booking outside the doctor's hours is a 409 too, so the message is what proves that the
    // overlap was the reason.
    EXPECT_NE(overlap.json().value("message", "").find("already has an appointment"), std::string::npos);
    EXPECT_EQ(book(q, d, kMonday, "11:00").status, 201);

    // A cancelled appointment frees its slot; bringing it back is checked again.
    const std::string id = first.json()["data"]["id"];
    EXPECT_EQ(call("PATCH", path("appointments/" + id), owner, {{"status", "Cancelled"}}).status, 200);
    // Also depends on the default length: with 11:00 already booked, a visit at 10:15 fits only if
    // it takes 45 minutes or less.
    const auto taken = book(q, d, kMonday, "10:15");
    ASSERT_EQ(taken.status, 201);
    EXPECT_EQ(call("PATCH", path("appointments/" + id), owner, {{"status", "Scheduled"}}).status, 409);

    // Without a doctor nothing is checked; bad input is 400.
    EXPECT_EQ(call("POST", path("appointments"), owner, {{"patientId", p}, {"appointmentDate", "2027-01-03"}}).status, 201);
    // Well formed but not a real date, hence 400; a real date on which the doctor is away gives
    // 409.
    EXPECT_EQ(book(p, d, "2027-02-30", "10:00").status, 400);
    EXPECT_EQ(book(p, d, kMonday, "25:00").status, 400);
    EXPECT_EQ(call("POST", path("appointments"), owner, {{"doctorId", d}, {"appointmentDate", kMonday}}).status, 400);
}

TEST_F(Clinic, TwoConcurrentBookingsOfOneSlotStoreOne) {
    const std::string d = doctor("Dr. Osei");
    std::vector<std::string> patients;
    // Six patients, two per round, so no patient is booked twice and the refusal can only come
    // from the doctor's slot.
    for (int i = 0; i < 6; ++i) patients.push_back(patient("Patient " + std::to_string(i)));
    for (int round = 0; round < 3; ++round) {
        // Gives 10:00, 11:00 and 12:00, so a round does not run into the winner of the round
        // before.
        const std::string time = "1" + std::to_string(round) + ":00";
        std::vector<long> statuses(2);
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] { statuses[i] = book(patients[round * 2 + i], d, kMonday, time).status; });
        for (auto& t : threads) t.join();
        std::sort(statuses.begin(), statuses.end());
        EXPECT_EQ(statuses, (std::vector<long>{201, 409})) << time;
    }
    // Counts what was stored, three rounds with one booking each, since the statuses alone would
    // not reveal an extra row.
    const auto list = call("GET", path("appointments?date=") + kMonday, owner);
    EXPECT_EQ(list.json()["total"], 3);
}

// Both doctors see the same patient at the same time, which is allowed because overlaps are looked
// for per doctor. The two bookings thus differ in nothing but the doctor.
TEST_F(Clinic, DoctorPortalMovesOnlyOwnAppointments) {
    const std::string p = patient("Nadia");
    const std::string a = doctor("Dr. A"), b = doctor("Dr. B");
    const auto mine = book(p, a, kMonday, "10:00");
    const auto theirs = book(p, b, kMonday, "10:00");
    ASSERT_EQ(mine.status, 201);
    ASSERT_EQ(theirs.status, 201);
    const std::string token = doctor_login(a, "a@clinic.test");

    const auto me = call("GET", "/doctor/me", token);
    EXPECT_EQ(me.json()["data"]["name"], "Dr. A");
    const auto list = call("GET", std::string("/doctor/appointments?date=") + kMonday, token);
    ASSERT_EQ(list.json()["data"].size(), 1u);
    const std::string other = theirs.json()["data"]["id"];
    // Another doctor's appointment is answered as if it did not exist, not with a 403.
    EXPECT_EQ(call("PATCH", "/doctor/appointments/" + other + "/status", token, {{"status", "Completed"}}).status, 404);
    const std::string own = mine.json()["data"]["id"];
    EXPECT_EQ(call("PATCH", "/doctor/appointments/" + own + "/status", token, {{"status", "No-Show"}}).status, 200);
    EXPECT_EQ(call("PATCH", "/doctor/appointments/" + own + "/status", token, {{"status", "Done"}}).status, 400);
    // The clinic's endpoints are not the doctor's.
    EXPECT_EQ(call("GET", path("patients"), token).status, 403);

    // Revoking the login ends the doctor's sessions.
    EXPECT_EQ(call("DELETE", path("doctors/" + a + "/portal-access"), owner).status, 200);
    // The token was accepted a moment ago and drew a 403 on the clinic's list; 401 shows that the
    // session itself is gone, not just a permission.
    EXPECT_EQ(call("GET", "/doctor/me", token).status, 401);
    EXPECT_EQ(call("GET", path("doctors/" + a + "/portal-status"), owner).json()["data"]["hasPortalAccess"], false);
    EXPECT_TRUE(sign_in("a@clinic.test", "doctor-pass-1").empty());
}

TEST_F(Clinic, ADueReminderNotifiesTheBusinessOnce) {
    const std::string p = patient("Nadia");
    const std::string title = "Call back about results";
    // A date long past is due at the job's first run, which the fixture has set to every second.
    // The assertion stops the test here if nothing was stored, as the wait below would then be
    // pointless.
    ASSERT_FALSE(add("reminders", {{"title", title}, {"type", "follow-up"}, {"reminderDate", "2020-01-01T09:30"},
                                   {"patientId", p}, {"message", ""}, {"status", "pending"}})
                     .empty());
    add("reminders", {{"title", "Later"}, {"type", "other"}, {"reminderDate", "2999-01-01T09:30"}, {"patientId", ""}});
    int found = 0;
    // Waits for up to 100 times 100 ms, about ten seconds, and leaves as soon as the notice shows
    // up.
    for (int i = 0; i < 100 && !found; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Json inbox = call("GET", "/notifications", owner).json()["data"]["data"];
        for (const auto& n : inbox)
            if (n.dump().find(title) != std::string::npos) ++found;
    }
    EXPECT_EQ(found, 1);
    // Longer than the one-second interval, so the job gets another run in which a repeated notice
    // would appear.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    int count = 0;
    const Json inbox = call("GET", "/notifications", owner).json()["data"]["data"];
    for (const auto& n : inbox) {
        if (n.dump().find(title) != std::string::npos) ++count;
        EXPECT_EQ(n.dump().find("Later"), std::string::npos);
    }
    EXPECT_EQ(count, 1);
    // The reminder already notified is still pending, so its status is not what keeps the notice
    // from being sent again.
    EXPECT_EQ(call("GET", path("reminders?status=pending"), owner).json()["data"].size(), 2u);
    EXPECT_EQ(call("POST", path("reminders"), owner, {{"title", ""}, {"reminderDate", "2027-01-01T10:00"}}).status, 400);
}

}  // namespace
}  // namespace talvora::test
