#!/usr/bin/env python3
"""unixODBC's isql and iusql connect to a DSN and leave again.

isql_connect.py LIBRARY MESSAGES_FOLDER INSTALLER_LIBRARY [--divero]
Without --divero the library is the test library over the fake data source;
with it, the Divero library and a DSN on the local Divero service.
"""
import json
import os
import subprocess
import sys
import tempfile


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def divero_settings():
    """The DSN keys that reach the local Divero service, as its fixture wrote them."""
    with open(os.path.join(os.environ["DIVERO_SERVICES_DIR"], "divero", "ports.json"), encoding="utf-8") as f:
        service = json.load(f)
    return (f"AwsRegion={service['region']}\nEndpointOverride={service['endpoint']}\n"
            f"StreamingEndpointOverride={service['stream_endpoint']}\nTrustedCerts={service['ca_file']}\n"
            f"AuthenticationType=IAM Credentials\nUID={service['access_key_id']}\n"
            f"PWD={service['secret_access_key']}\n")


def main():
    library, messages, installer = sys.argv[1:4]
    extra = divero_settings() if "--divero" in sys.argv[4:] else ""
    with tempfile.TemporaryDirectory(prefix="divero-isql-") as folder:
        write(os.path.join(folder, "odbcinst.ini"), f"[DiveroFake]\nDriver={library}\n")
        write(os.path.join(folder, "odbc.ini"), f"[FakeDSN]\nDriver=DiveroFake\nDescription=Fake\n{extra}")
        write(os.path.join(folder, "orlek.ini"),
              f"[Driver]\nERRORMESSAGESPATH={messages}\nLogPath={folder}/\nLogLevel=4\n"
              f"ANSIENCODING=UTF-8\nODBCInstLib={installer}\n")
        environment = dict(os.environ, ODBCSYSINI=folder, ODBCINI=os.path.join(folder, "odbc.ini"),
                           ORLEKINI=os.path.join(folder, "orlek.ini"),
                           ORLEK_DIVERO_ODBC_INI=os.path.join(folder, "orlek.ini"))
        failures = 0
        for program in ("isql", "iusql"):
            credentials = [] if extra else ["user", "secret"]
            run = subprocess.run([program, "-v", "FakeDSN"] + credentials, input="quit\n",
                                 capture_output=True, text=True, env=environment, timeout=60)
            if run.returncode != 0 or "Connected!" not in run.stdout:
                print(f"{program} did not connect:\n{run.stdout}\n{run.stderr}")
                failures += 1
            else:
                print(f"{program}: connected and left")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
