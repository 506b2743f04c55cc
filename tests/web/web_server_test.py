"""The web build's server (scripts/web_server.py) answers every request:
a path no file can have gets 400, one outside the site or missing gets 404,
never a traceback and a closed connection. It serves a site of its own in
a temporary folder, on a port of the loopback interface only."""
import http.server
import importlib.util
import os
import socket
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SPEC = importlib.util.spec_from_file_location("web_server", os.path.join(HERE, "..", "..", "scripts", "web_server.py"))
web_server = importlib.util.module_from_spec(SPEC)
SPEC.loader.exec_module(web_server)


class WebServerTest(unittest.TestCase):
    def setUp(self):
        self.site = tempfile.TemporaryDirectory(prefix="iron-idle-site-")
        with open(os.path.join(self.site.name, "index.html"), "w") as f:
            f.write("<!doctype html><title>Iron Idle</title>")

        class Handler(web_server.Handler):
            directory = self.site.name

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def tearDown(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join()
        self.site.cleanup()

    def status(self, path):
        """The status code of the answer to GET path, None when no answer came."""
        with socket.create_connection(self.server.server_address, timeout=60) as s:
            s.sendall(f"GET {path} HTTP/1.0\r\nHost: localhost\r\n\r\n".encode())
            answer = b""
            while chunk := s.recv(4096):
                answer += chunk
        first = answer.split(b"\r\n", 1)[0].split()
        return int(first[1]) if len(first) >= 2 and first[1].isdigit() else None

    def test_every_request_gets_an_answer(self):
        cases = [
            ("/", 200),
            ("/index.html", 200),
            ("/index.html%00.png", 400),
            ("/%00", 400),
            ("/missing.js", 404),
            ("/..%2f..%2fetc%2fpasswd", 404),
            ("/index.html.br", 404),
        ]
        for path, expected in cases:
            with self.subTest(path=path):
                self.assertEqual(self.status(path), expected)


if __name__ == "__main__":
    unittest.main()
