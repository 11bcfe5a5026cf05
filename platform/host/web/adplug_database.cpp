// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/adplug_database.cpp: the player registry's song database pointer, which every
// AdPlug player reads at construction; the browser build carries no database and no registry.
#include <adplug/adplug.h>

CAdPlugDatabase* CAdPlug::database = nullptr;
