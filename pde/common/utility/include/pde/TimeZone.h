// The local time zone as the job settings carry it.
#pragma once

#include <string>

#include "pde/namespace.h"

VQ_PDE_BEGIN

std::string GetActualTimeZoneString();
int GetActualDSTSecondOffset();

VQ_PDE_END
