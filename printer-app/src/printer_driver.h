// The PAPPL driver of one printer model: capabilities from its PPD as IPP attributes, and the
// print callback that turns a job into the filter's job stream and sends it to the device.
#pragma once

#include <pappl/pappl.h>

#include "app_context.h"
#include "job_options.h"

namespace printerapp {

// pappl_pr_driver_cb_t; `data` is the AppContext.
bool DriverCallback(pappl_system_t* system, const char* driverName, const char* deviceUri,
                    const char* deviceId, pappl_pr_driver_data_t* driverData, ipp_t** driverAttrs,
                    void* data);

// The job's attributes as the mapping reads them (PAPPL's options plus the job's own attributes).
JobInput JobInputFromPappl(pappl_job_t* job, const pappl_pr_options_t* options,
                           const Capabilities& caps);

}  // namespace printerapp
