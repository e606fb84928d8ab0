"""The identity flow and signed API calls as independent clients make them:
boto3's cognito-idp and cognito-identity clients and botocore's SigV4 signer,
against a real orvalo-server process (argv: server binary, sqlite|postgres)."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.request
import uuid

import boto3
import botocore
from botocore.auth import SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.config import Config
from botocore.credentials import Credentials

SERVER, BACKEND = sys.argv[1], sys.argv[2]
CLIENT_ID = "orvalodesktop"
POOL_ID = "eu-west-1:00000000-0000-0000-0000-000000000000"
LOGIN_KEY = "cognito-idp.eu-west-1.amazonaws.com/eu-west-1_orvalo"
PASSWORD = "Corr3ct-horse"


def start_server():
    data_dir = tempfile.mkdtemp(prefix="orvalo-boto3-")
    arguments = [SERVER, "--data-dir", data_dir, "--listen", "127.0.0.1:0", "--auto-confirm"]
    schema = None
    if BACKEND == "postgres":
        base = os.environ.get("ORVALO_TEST_POSTGRES_URL")
        if not base:
            raise SystemExit("ORVALO_TEST_POSTGRES_URL is not set: start PostgreSQL with scripts/start-postgres.sh")
        schema = "boto3_" + uuid.uuid4().hex[:12]
        subprocess.run(["psql", base, "-q", "-c", f"CREATE SCHEMA {schema}"], check=True)
        separator = "&" if "?" in base else "?"
        arguments += ["--database", f"{base}{separator}options=-csearch_path%3D{schema}"]
    process = subprocess.Popen(arguments, stdout=subprocess.PIPE, text=True)
    for line in process.stdout:
        found = re.search(r"event=listening address=127\.0\.0\.1:(\d+)", line)
        if found:
            return process, int(found.group(1)), data_dir, schema
    raise SystemExit("orvalo-server did not start")


class Boto3Flow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.process, port, cls.data_dir, cls.schema = start_server()
        cls.endpoint = f"http://127.0.0.1:{port}"
        # The sign-in operations are unsigned, as with the real services.
        config = Config(signature_version=botocore.UNSIGNED, retries={"max_attempts": 1})
        cls.idp = boto3.client("cognito-idp", region_name="eu-west-1", endpoint_url=cls.endpoint, config=config)
        cls.identity = boto3.client("cognito-identity", region_name="eu-west-1", endpoint_url=cls.endpoint,
                                    config=config)

    @classmethod
    def tearDownClass(cls):
        cls.process.terminate()
        cls.process.wait(timeout=30)
        shutil.rmtree(cls.data_dir, ignore_errors=True)
        if cls.schema:
            subprocess.run(["psql", os.environ["ORVALO_TEST_POSTGRES_URL"], "-q", "-c",
                            f"DROP SCHEMA {cls.schema} CASCADE"], check=True)

    def sign_in(self, email):
        self.idp.sign_up(ClientId=CLIENT_ID, Username=email, Password=PASSWORD,
                         UserAttributes=[{"Name": "email", "Value": email}])
        tokens = self.idp.initiate_auth(ClientId=CLIENT_ID, AuthFlow="USER_PASSWORD_AUTH",
                                        AuthParameters={"USERNAME": email, "PASSWORD": PASSWORD})
        return tokens["AuthenticationResult"]

    def credentials(self, id_token):
        logins = {LOGIN_KEY: id_token}
        identity_id = self.identity.get_id(IdentityPoolId=POOL_ID, Logins=logins)["IdentityId"]
        issued = self.identity.get_credentials_for_identity(IdentityId=identity_id, Logins=logins)["Credentials"]
        return Credentials(issued["AccessKeyId"], issued["SecretKey"], issued["SessionToken"])

    def call(self, credentials, method, path, body=None, tamper=None):
        url = self.endpoint + "/ov-main" + path
        headers = {"Content-Type": "text/plain; charset=utf-8"} if body is not None else {}
        request = AWSRequest(method=method, url=url, data=body.encode() if body is not None else None,
                             headers=headers)
        if credentials:
            SigV4Auth(credentials, "execute-api", "eu-west-1").add_auth(request)
        prepared = request.prepare()
        data = tamper(prepared.body) if tamper else prepared.body
        sent = urllib.request.Request(prepared.url, data=data, method=method, headers=dict(prepared.headers))
        try:
            with urllib.request.urlopen(sent) as response:
                return response.status, json.loads(response.read()), response.headers
        except urllib.error.HTTPError as refused:
            return refused.code, json.loads(refused.read()), refused.headers

    def test_identity_flow_and_signed_calls(self):
        tokens = self.sign_in("qa@example.com")
        user = self.idp.get_user(AccessToken=tokens["AccessToken"])
        self.assertIn({"Name": "email", "Value": "qa@example.com"}, user["UserAttributes"])
        credentials = self.credentials(tokens["IdToken"])

        status, listed, headers = self.call(credentials, "GET", "/lesson")
        self.assertEqual((status, listed), (200, {"items": [], "canCreateItems": True}))
        self.assertEqual(headers["ov-version"], "0.5.14")

        lesson = {"id": None, "version": None, "title": "Café", "description": "d", "learningLang": "es",
                  "knownLang": "en", "questions": []}
        status, created, _ = self.call(credentials, "POST", "/lesson", json.dumps(lesson))
        self.assertEqual((status, created["version"]), (200, 1))
        created["title"] = "Café con leche"
        status, updated, _ = self.call(credentials, "PUT", "/lesson", json.dumps(created))
        self.assertEqual((status, updated["version"]), (200, 2))
        status, stale, _ = self.call(credentials, "PUT", "/lesson", json.dumps(created))
        self.assertEqual(status, 409)
        self.assertIn("message", stale)

        record = {"lessonId": created["id"], "questions": {"Hola": {"answers": {"Hola": {"timeToSayPressed": 3}}}}}
        status, saved, _ = self.call(credentials, "POST", "/progress/save", json.dumps(record))
        self.assertEqual((status, saved["version"], saved["owner"]), (200, 1, user["Username"]))
        status, progress, _ = self.call(credentials, "GET", "/progress/list")
        self.assertEqual(progress["items"], [saved])
        status, _, _ = self.call(credentials, "DELETE", "/lesson?id=" + created["id"])
        self.assertEqual(status, 200)

        status, refused, _ = self.call(None, "GET", "/lesson")
        self.assertEqual((status, "message" in refused), (403, True))
        status, _, _ = self.call(credentials, "POST", "/progress/save", json.dumps(record),
                                 tamper=lambda body: body.replace(b"3", b"4"))
        self.assertEqual(status, 403)

        refreshed = self.idp.initiate_auth(ClientId=CLIENT_ID, AuthFlow="REFRESH_TOKEN_AUTH",
                                           AuthParameters={"REFRESH_TOKEN": tokens["RefreshToken"]})
        self.assertIn("IdToken", refreshed["AuthenticationResult"])
        self.idp.global_sign_out(AccessToken=tokens["AccessToken"])
        status, _, _ = self.call(credentials, "GET", "/lesson")
        self.assertEqual(status, 403)
        with self.assertRaises(self.idp.exceptions.NotAuthorizedException):
            self.idp.get_user(AccessToken=tokens["AccessToken"])

    def test_service_errors_reach_boto3_as_its_exceptions(self):
        self.sign_in("qb@example.com")
        with self.assertRaises(self.idp.exceptions.UsernameExistsException):
            self.idp.sign_up(ClientId=CLIENT_ID, Username="qb@example.com", Password=PASSWORD)
        with self.assertRaises(self.idp.exceptions.InvalidPasswordException):
            self.idp.sign_up(ClientId=CLIENT_ID, Username="qc@example.com", Password="short")
        with self.assertRaises(self.idp.exceptions.NotAuthorizedException):
            self.idp.initiate_auth(ClientId=CLIENT_ID, AuthFlow="USER_PASSWORD_AUTH",
                                   AuthParameters={"USERNAME": "qb@example.com", "PASSWORD": "Wr0ng-password"})
        with self.assertRaises(self.idp.exceptions.ResourceNotFoundException):
            self.idp.initiate_auth(ClientId="someone-else", AuthFlow="USER_PASSWORD_AUTH",
                                   AuthParameters={"USERNAME": "qb@example.com", "PASSWORD": PASSWORD})
        with self.assertRaises(self.identity.exceptions.ResourceNotFoundException):
            self.identity.get_id(IdentityPoolId="eu-west-1:other", Logins={LOGIN_KEY: "x"})
        with self.assertRaises(self.identity.exceptions.NotAuthorizedException):
            self.identity.get_id(IdentityPoolId=POOL_ID, Logins={LOGIN_KEY: "not a token"})


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
