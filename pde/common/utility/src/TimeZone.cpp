#include "pde/UtilityFunction.h"
