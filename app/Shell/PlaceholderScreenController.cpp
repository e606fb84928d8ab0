/*
 * Holds the title and text for the placeholder view; both are set once at construction.
 */
#include "PlaceholderScreenController.h"

namespace orvalo {

PlaceholderScreenController::PlaceholderScreenController(QString title, QString text, QObject* parent)
    : QObject(parent), _title(std::move(title)), _text(std::move(text)) {}

} // namespace orvalo
