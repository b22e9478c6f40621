// SPDX-License-Identifier: GPL-3.0-or-later
#include "phones/qr.h"

#include <qrencode.h>

// Encodes the text as bytes with libqrencode, which picks the smallest symbol version that fits,
// and copies the modules into a plain square table before freeing the library's own.
tqrcode MakeQrCode(const std::string& text) {
    tqrcode out;
    QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code) return out;
    out.size = code->width;
    out.dark.resize(size_t(code->width) * size_t(code->width));
    // Only the lowest bit of the library's module byte tells dark from light; the higher bits
    // describe the module's role.
    for (size_t i = 0; i < out.dark.size(); ++i) out.dark[i] = code->data[i] & 1;
    QRcode_free(code);
    return out;
}
