"""A small HTTP server on 127.0.0.1 for the remote file tests.

Serves the files of the folder given as the first argument, plus a few
paths that misbehave on purpose. Prints the port it listens on, then serves
until it is terminated.
"""
import http.server
import sys
import time

ROOT = sys.argv[1]
BODY = bytes(range(256)) * 64  # 16 KiB


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=ROOT, **kwargs)

    def log_message(self, *args):
        pass

    def send_head_only(self, status, length=None, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        if length is not None:
            self.send_header("Content-Length", str(length))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()

    def do_GET(self):
        path = self.path
        if path == "/truncated":
            # Announces more than it sends, then hangs up.
            self.send_head_only(200, len(BODY))
            self.wfile.write(BODY[: len(BODY) // 4])
            self.wfile.flush()
            self.close_connection = True
        elif path == "/error-page":
            page = b"<html><body>Internal error</body></html>"
            self.send_head_only(500, len(page))
            self.wfile.write(page)
        elif path == "/chunked":
            # No length announced: the size limit has to count the bytes.
            self.send_head_only(200, None, [("Transfer-Encoding", "chunked")])
            for _ in range(8):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(BODY), BODY))
            self.wfile.write(b"0\r\n\r\n")
        elif path == "/stall-body":
            self.send_head_only(200, len(BODY))
            self.wfile.write(BODY[:100])
            self.wfile.flush()
            time.sleep(30)
        elif path == "/stall-headers":
            time.sleep(30)
        elif path == "/redirect-loop":
            self.send_head_only(302, 0, [("Location", "/redirect-loop")])
        elif path == "/redirect-ftp":
            self.send_head_only(302, 0, [("Location", "ftp://127.0.0.1/drawing.bin")])
        elif path == "/redirect-ok":
            self.send_head_only(302, 0, [("Location", "/dir/drawing.bin")])
        else:
            super().do_GET()


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # clients hang up on purpose here


server = Server(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
