#pragma once

#include "Support/Exception.h"

namespace orvalo {

/// The recognition model is in none of the places it is looked for; an
/// installation (by download or by hand) can mend this.
class ModelNotInstalled : public Exception {
public:
    using Exception::Exception;
};

} // namespace orvalo
