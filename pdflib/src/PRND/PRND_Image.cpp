/*
 * Gives each default-constructed handle a new iPRND_WinImage as its core.
 */
#include "PRND/PRND_Image.h"

#include "PRND/iPRND_WinImage.h"

PRND_Image::PRND_Image() : m_core(GLIB_NEW iPRND_WinImage()) {}
