/*
 * Reads typed members of an identity request's JSON body. Absent, null, mistyped or badly sized
 * members become CognitoError carrying the type name the identity service uses.
 */
#include "CognitoRequest.h"

#include "CognitoError.h"

namespace orvalo {

std::string CognitoRequest::text(const char* name, std::size_t maxLength) const {
    const auto found = _body.find(name);
    if (found == _body.end() || found->is_null())
        throw CognitoError("InvalidParameterException", "1 validation error detected: Value null at '" +
                                                            std::string(name) +
                                                            "' failed to satisfy constraint: Member must not be null");
    if (!found->is_string())
        throw CognitoError("SerializationException", std::string("Expected a string for ") + name);
    const auto& value = found->get_ref<const std::string&>();
    // The length is counted in bytes of the UTF-8 string. An empty value fails in the same way as
    // an over-long one: with the default limit of 2048, both "" and a 2049-byte value are refused.
    if (value.empty() || value.size() > maxLength)
        throw CognitoError("InvalidParameterException",
                           "1 validation error detected: Value at '" + std::string(name) +
                               "' failed to satisfy constraint: Member must have length between 1 and " +
                               std::to_string(maxLength));
    return value;
}

const Json& CognitoRequest::object(const char* name) const {
    // The empty object is static so that the returned reference stays valid after the call when
    // the member is absent or null.
    static const Json empty = Json::object();
    const auto found = _body.find(name);
    if (found == _body.end() || found->is_null())
        return empty;
    if (!found->is_object())
        throw CognitoError("SerializationException", std::string("Expected an object for ") + name);
    return *found;
}

} // namespace orvalo
