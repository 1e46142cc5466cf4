// The host's classic result codes, which the panels' callers compare against.
#pragma once

#include "pde/namespace.h"

VQ_PDE_BEGIN

inline constexpr int kNoErr = 0;
inline constexpr int kParamErr = -50;
inline constexpr int kMemFullErr = -108;  // also: text that cannot be converted
inline constexpr int kFnfErr = -43;
inline constexpr int kPMDataNotFound = -30891;
inline constexpr int kImageFailure = 1001;

VQ_PDE_END
