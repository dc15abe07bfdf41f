/*
 * Defines the shared effect table, whose slots all start null.
 */
#include "show/effect.h"

Effect* effectTable[kEffectTableSize] = {};
