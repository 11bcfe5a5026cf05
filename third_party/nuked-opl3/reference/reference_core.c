/* SPDX-License-Identifier: LGPL-2.1-or-later */
/*
 * Builds the unchanged nukedopl.c under names of its own (it exports OPL3_* and envelope_gen,
 * as does the system's AdPlug library) and puts it behind the handle of reference_core.h.
 */
#include <stdlib.h>

#define OPL3_Generate OPL3Reference_Generate
#define OPL3_GenerateResampled OPL3Reference_GenerateResampled
#define OPL3_Reset OPL3Reference_Reset
#define OPL3_WriteReg OPL3Reference_WriteReg
#define OPL3_WriteRegBuffered OPL3Reference_WriteRegBuffered
#define OPL3_GenerateStream OPL3Reference_GenerateStream
#define envelope_gen opl3_reference_envelope_gen
#include "nukedopl.c"

#include "reference_core.h"

struct opl3_reference_core
{
    opl3_chip chip;
};

opl3_reference_core *opl3_reference_new(uint32_t samplerate)
{
    opl3_reference_core *core = malloc(sizeof(opl3_reference_core));
    if (core)
    {
        OPL3_Reset(&core->chip, samplerate);
    }
    return core;
}

void opl3_reference_free(opl3_reference_core *core)
{
    free(core);
}

void opl3_reference_reset(opl3_reference_core *core, uint32_t samplerate)
{
    OPL3_Reset(&core->chip, samplerate);
}

void opl3_reference_write(opl3_reference_core *core, uint16_t reg, uint8_t v)
{
    OPL3_WriteRegBuffered(&core->chip, reg, v);
}

void opl3_reference_generate_stream(opl3_reference_core *core, int16_t *buf, uint32_t numsamples)
{
    OPL3_GenerateStream(&core->chip, buf, numsamples);
}
