// The local time zone as the "+0900" text the job settings carry.
#include "pde/TimeZone.h"

#include <cmath>
#include <cstdio>
#include <ctime>

// Builds the signed hours-and-minutes text of the local zone's standard offset. The current offset
// is read first, and any daylight saving share, measured by comparing a January and a July date,
// is then taken out.
VQ_PDE_BEGIN

namespace {

long OffsetAt(std::time_t when, bool* dst = nullptr) {
  std::tm local{};
  localtime_r(&when, &local);
  if (dst != nullptr) *dst = local.tm_isdst > 0;
  return local.tm_gmtoff;
}

}  // namespace

int GetActualDSTSecondOffset() {
  tzset();
  // 2005-01-01 and 2005-07-01, 12:00:00 UTC: winter and summer on either hemisphere.
  const long january = OffsetAt(1104580800);
  const long july = OffsetAt(1120219200);
  return static_cast<int>(std::labs(january - july));
}

std::string GetActualTimeZoneString() {
  // POSIX does not require localtime_r to read TZ itself, so the zone is loaded first.
  tzset();
  bool dst = false;
  long offset = OffsetAt(std::time(nullptr), &dst);
  if (dst) offset -= GetActualDSTSecondOffset();
  const double hours = offset / 3600.0;
  const double whole = std::trunc(hours);
  // Hours move to the hundreds and the fraction becomes minutes: 5.5 gives 530, and -3.5 gives
  // -330 since truncation keeps both parts negative.
  const long x = std::lround(whole * 100 + (hours - whole) * 60);
  char text[32];
  if (x > 999) {
    std::snprintf(text, sizeof text, "+%ld", x);
  } else if (x > 0) {
    std::snprintf(text, sizeof text, "+0%ld", x);
  } else if (x == 0) {
    std::snprintf(text, sizeof text, "+0000");
  } else if (x >= -999) {
    std::snprintf(text, sizeof text, "-0%ld", -x);
  } else {
    std::snprintf(text, sizeof text, "%ld", x);
  }
  return text;
}

VQ_PDE_END
