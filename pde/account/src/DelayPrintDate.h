// The start time of a delayed job: the time of day as the user chose it, remembered as "HH:MM",
// and dated when the job's ticket is written: today when the time has not passed yet, else
// tomorrow, by calendar day in the system time zone (so midnight and clock changes never date a
// job a day wrong).
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "pde/namespace.h"

VQ_PDE_BEGIN

struct TimeOfDay {
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// True for 0..23 and 0..59.
bool IsValidTimeOfDay(const TimeOfDay& time);

// "HH:MM", two digits each.
std::string FormatTimeOfDay(const TimeOfDay& time);
// Reads "HH:MM" back; nullopt for any other text or a time outside the day.
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text);

// The ticket text "YYYY-MM-DDTHH:MM:00" for `time`, dated from `now` in the local time zone:
// today when `time` is at or after the current minute, else the next calendar day. Empty when
// the time is not a valid time of day or the local time cannot be computed.
std::string DelayPrintTicketText(const TimeOfDay& time, std::time_t now);

VQ_PDE_END
