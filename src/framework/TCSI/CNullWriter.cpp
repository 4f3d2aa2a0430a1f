/*
 * Defines the paged pool from which the null writers come.
 */
#include "framework/TCSI/CNullWriter.h"

#include "framework/MMU/PagedClassPool.h"
#include "framework/TCSI/Assertion.h"

namespace TCSI {

QEL_DEFINE_PAGED_POOL(CNullWriter);

}  // namespace TCSI
