/*
 * Holds one shared settings object; a set overwrites it whole, visible through references already
 * handed out.
 */
#include "net/cipher_settings.h"

namespace {
CCipherSettings g_cipherSettings;
}

const CCipherSettings& GetCipherSettings()
{
    return g_cipherSettings;
}

void SetCipherSettings(const CCipherSettings& settings)
{
    g_cipherSettings = settings;
}
