/*
 * zu/io.h — diagnostics, printing, parsing and files.
 */
#ifndef ZU_IO_H
#define ZU_IO_H

#include "zu/diagnostics.h"
#include "zu/print.h"
#include "zu/parse.h"
#include "zu/binio.h"
#include "zu/pnm.h"
#include "zu/wav.h"

#endif /* ZU_IO_H */
