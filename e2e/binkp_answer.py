"""Answers binkp calls on loopback, one at a time, for the FidoNet tests:
    python3 binkp_answer.py PORT-FILE CALLS SECONDS COMMAND...
listens on 127.0.0.1 at a free port, writes the port number to PORT-FILE,
then hands each of at most CALLS accepted connections to COMMAND (such as
binkd -i CONFIG) as its standard input and output and waits for it. It ends
after CALLS calls, or when SECONDS pass, killing a COMMAND still running;
nothing stays listening. It makes itself a process group of its own, so
that killing the group ends it together with the COMMAND it runs. Exit
status 0 when every call was answered."""
import os
import socket
import subprocess
import sys
import time

try:
    os.setpgid(0, 0)
except PermissionError:  # already leading a session, so a group of its own
    pass
port_file, calls, seconds, command = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4:]
deadline = time.monotonic() + seconds
with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as listener:
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(('127.0.0.1', 0))
    listener.listen(1)
    with open(port_file + '.new', 'w') as f:
        f.write(f'{listener.getsockname()[1]}\n')
    os.rename(port_file + '.new', port_file)
    answered = 0
    while answered < calls:
        left = deadline - time.monotonic()
        if left <= 0:
            break
        listener.settimeout(left)
        try:
            connection, _ = listener.accept()
        except socket.timeout:
            break
        with connection:
            connection.settimeout(None)
            child = subprocess.Popen(command, stdin=connection, stdout=connection)
            try:
                child.wait(timeout=max(deadline - time.monotonic(), 0.1))
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()
                break
        answered += 1
print(f'binkp_answer: {answered} of {calls} calls answered', file=sys.stderr)
sys.exit(0 if answered == calls else 1)
