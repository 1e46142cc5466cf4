/*
 * Checks, formats and parses a time of day, and dates it for the ticket from a given moment. The
 * caller passes `now`, so the result depends only on the arguments and the time zone.
 */
#include "DelayPrintDate.h"

#include <cstdio>

#include "PrintTypeText.h"

VQ_PDE_BEGIN

bool IsValidTimeOfDay(const TimeOfDay& time) {
  return time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59;
}

std::string FormatTimeOfDay(const TimeOfDay& time) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", time.hour, time.minute);
  return text;
}

std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text) {
  // The width is fixed: "09:05" is read, "9:05" is refused.
  if (text.size() != 5 || text[2] != ':') return std::nullopt;
  auto hour = ParseDigits(text.substr(0, 2), 2);
  auto minute = ParseDigits(text.substr(3, 2), 2);
  if (!hour || !minute) return std::nullopt;
  TimeOfDay time{*hour, *minute};
  if (!IsValidTimeOfDay(time)) return std::nullopt;
  return time;
}

std::string DelayPrintTicketText(const TimeOfDay& time, std::time_t now) {
  if (!IsValidTimeOfDay(time)) return {};
  std::tm today{};
  if (!localtime_r(&now, &today)) return {};
  std::tm day = today;
  // Seconds are ignored: at 14:30:50, 14:30 is still today and 14:29 is tomorrow.
  if (time.hour < today.tm_hour || (time.hour == today.tm_hour && time.minute < today.tm_min)) {
    // The next calendar day: noon of it, normalised by mktime, never crosses a second day
    // whatever the clock does that night.
    day.tm_mday += 1;
    day.tm_hour = 12;
    day.tm_min = 0;
    day.tm_sec = 0;
    day.tm_isdst = -1;
    // mktime also carries month and year ends: 31 December plus one becomes 1 January.
    if (std::mktime(&day) == static_cast<std::time_t>(-1)) return {};
  }
  char text[48];
  // The hour and minute come from `time`, as `day` may hold noon by now.
  std::snprintf(text, sizeof text, "%d-%02d-%02dT%02d:%02d:00", day.tm_year + 1900, day.tm_mon + 1,
                day.tm_mday, time.hour, time.minute);
  return text;
}

VQ_PDE_END
