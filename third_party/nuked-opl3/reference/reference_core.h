/* SPDX-License-Identifier: LGPL-2.1-or-later */
/*
 * The unchanged core as AdPlug ships it, behind a handle, for comparing the changed core with it:
 * its types and symbols are renamed so that both can sit in one program (see reference_core.c).
 */
#ifndef NUKEDOPL_REFERENCE_CORE_H
#define NUKEDOPL_REFERENCE_CORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct opl3_reference_core opl3_reference_core;

opl3_reference_core *opl3_reference_new(uint32_t samplerate);
void opl3_reference_free(opl3_reference_core *core);
void opl3_reference_reset(opl3_reference_core *core, uint32_t samplerate);
/* OPL3_WriteRegBuffered, as AdPlug's CNemuopl::write calls it. */
void opl3_reference_write(opl3_reference_core *core, uint16_t reg, uint8_t v);
/* OPL3_GenerateStream: numsamples frames of two samples, left and right. */
void opl3_reference_generate_stream(opl3_reference_core *core, int16_t *buf, uint32_t numsamples);

#ifdef __cplusplus
}
#endif
#endif
