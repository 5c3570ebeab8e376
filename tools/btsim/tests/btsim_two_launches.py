# Two launches over one bootstrap connection, as Python's ServerProxy keeps its HTTP/1.1
# connection alive: both devices must stay, each answering on its own session port.
import sys
import xmlrpc.client

port = int(sys.argv[1])
bootstrap = xmlrpc.client.ServerProxy("http://127.0.0.1:%d/RPC2" % port)
ports = [bootstrap.DiscoveryService.launchSurrogateVStack(name) for name in ("One", "Two")]
for session_port in ports:
    session = xmlrpc.client.ServerProxy("http://127.0.0.1:%d/RPC2" % session_port)
    local = getattr(session, "javax/bluetooth/LocalDevice.getLocalDevice")()
    print("device", getattr(session, local + ".getFriendlyName")(), getattr(session, local + ".getBluetoothAddress")())
sys.stdout.flush()
