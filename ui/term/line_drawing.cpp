/*
 * One stateless switch folds twenty-two CP437 codes onto eleven letters, each result shared by the
 * single and the double form of a shape.
 */
#include "ui/term/line_drawing.h"

namespace vigilor::ui {

char line_drawing_letter(std::uint8_t ch) {
    switch (ch) {
        case 0xC4:
        case 0xCD:
            return 'q';
        case 0xB3:
        case 0xBA:
            return 'x';
        case 0xDA:
        case 0xC9:
            return 'l';
        case 0xBF:
        case 0xBB:
            return 'k';
        case 0xC0:
        case 0xC8:
            return 'm';
        case 0xD9:
        case 0xBC:
            return 'j';
        case 0xC3:
        case 0xCC:
            return 't';
        case 0xB4:
        case 0xB9:
            return 'u';
        case 0xC1:
        case 0xCA:
            return 'v';
        case 0xC2:
        case 0xCB:
            return 'w';
        case 0xC5:
        case 0xCE:
            return 'n';
        default:
            // NcursesBackend::draw_cell takes 0 as "no line character" and falls back to
            // cp437_to_ascii for the byte.
            return 0;
    }
}

}  // namespace vigilor::ui
