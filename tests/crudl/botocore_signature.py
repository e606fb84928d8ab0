"""Signs requests with botocore's Signature V4, the reference our signer must agree with.

Reads a JSON array of requests on standard input and prints, per request, the
lower-case hex signature botocore computes over exactly the given headers.
Each request: method, url (as sent), headers (name to value), body, amzDate,
region, service, accessKey, secretKey, sessionToken.
"""
import json
import sys

from botocore.auth import SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials

for case in json.load(sys.stdin):
    request = AWSRequest(method=case["method"], url=case["url"],
                         data=case["body"].encode("utf-8"), headers=case["headers"])
    request.context["timestamp"] = case["amzDate"]
    credentials = Credentials(case["accessKey"], case["secretKey"], case["sessionToken"])
    auth = SigV4Auth(credentials, case["service"], case["region"])
    canonical = auth.canonical_request(request)
    print(auth.signature(auth.string_to_sign(request, canonical), request))
