// The room client against the real server on a loopback port: lobby, rooms,
// the cap, calls, objects and streams, drops, and connections that break the
// protocol. Raw WebSocket peers stand in for broken or slow clients.
#include <gtest/gtest.h>

// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>
// clang-format off
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
// clang-format on
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/RoomClient.h"
#include "platform/RoomWire.h"
#include "server/ServerProcess.h"

namespace {

using platform::CallArg;
using platform::CallTarget;
using platform::RoomClient;
using platform::RoomInfo;
namespace wire = platform::roomwire;
namespace net = boost::asio;
namespace websocket = boost::beast::websocket;

// One device: a client and what its events said, in order.
struct Device {
  RoomClient client;
  std::vector<std::string> events;
  std::vector<platform::RemoteCall> calls;
  std::string name;

  // The handlers below capture `this`, so a Device must stay where it was built. That is why the
  // tests hold devices by unique_ptr or as a plain local.
  explicit Device(std::string n) : name(std::move(n)) {
    platform::MultiplayerEvents e;
    e.connectedToLobby = [this] { events.push_back("lobby"); };
    e.createdRoom = [this] { events.push_back("created"); };
    // Takes the name from the client and not from the event, so the client must know its new room
    // before it raises the event. The master event below relies on the same order.
    e.joinedRoom = [this] { events.push_back("joined " + client.CurrentRoom().name); };
    e.leftRoom = [this] { events.push_back("left"); };
    e.createRoomFailed = [this](const std::string& why) { events.push_back("create failed: " + why); };
    e.joinRoomFailed = [this](const std::string& why) { events.push_back("join failed: " + why); };
    e.randomJoinFailed = [this] { events.push_back("random failed"); };
    e.otherPlayerJoined = [this](const platform::RoomPlayer& p) { events.push_back("entered " + p.name); };
    e.otherPlayerDisconnected = [this](const platform::RoomPlayer& p) { events.push_back("gone " + p.name); };
    e.masterChanged = [this](int) {
      events.push_back("master " + std::string(client.IsMasterClient() ? "me" : "other"));
    };
    e.objectCreated = [this](int view, const std::string& t, int owner) {
      events.push_back("object " + std::to_string(view) + " " + t + " of " + std::to_string(owner));
    };
    e.disconnected = [this](const std::string&) { events.push_back("disconnected"); };
    client.SetEvents(std::move(e));
    // Only these two call names are recorded; a call under another name would leave no trace in
    // `calls`.
    for (const char* call : {"Note", "AskJoinRoom"})
      client.OnCall(call, [this](const platform::RemoteCall& c) { calls.push_back(c); });
  }
  // Looks through the whole history and removes nothing, so waiting for an event that has already
  // come once returns at once.
  bool Saw(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
};

class Rooms : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own server in its own folder. The idle time of 2 seconds is what the
    // waits of 2600 and 3500 ms in the timeout tests are measured against; change them together.
    server_ = std::make_unique<zem::test::ServerProcess>(dir_.Path(), "[rooms]\nidle_seconds = 2\n");
    server_->Start();
    address_ = "ws://127.0.0.1:" + std::to_string(server_->Port()) + "/rooms";
  }
  std::unique_ptr<Device> Connect(const std::string& name, const std::string& version = "v1.0") {
    auto d = std::make_unique<Device>(name);
    d->client.Connect(address_, version, name);
    // The new device is not yet in a_ to d_, so Until would not poll it; the condition does so
    // itself through the comma operator.
    Until([&] { return d->client.Poll(), d->client.InLobby(); }, "connected " + name);
    return d;
  }
  // Polls every device (as each frame does) until `done`, for at most 5 s.
  void Until(const std::function<bool()>& done, const std::string& what) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tried before the first poll, so one that already holds costs nothing. FAIL
    // marks the test as failed but returns only from this function: the caller goes on with its
    // next line.
    while (!done()) {
      for (Device* d : Devices()) d->client.Poll();
      if (std::chrono::steady_clock::now() > end) FAIL() << "timed out waiting for: " << what;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Lets the devices run for a while (to show that nothing more arrives).
  void Settle(int ms = 300) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      for (Device* d : Devices()) d->client.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::vector<Device*> Devices() {
    std::vector<Device*> all;
    // Only devices held in these four members are polled by Until and Settle; empty ones are
    // skipped. A test that keeps devices elsewhere must poll them itself.
    for (auto* p : {&a_, &b_, &c_, &d_})
      if (*p) all.push_back(p->get());
    return all;
  }
  // A and B in one room, A its master.
  void Pair(const std::string& room = "Pair") {
    // Ann makes the room and so becomes its master. The last wait looks at both sides, because Bob
    // can know that he is in before Ann has heard of him.
    a_ = Connect("Ann");
    b_ = Connect("Bob");
    ASSERT_TRUE(a_->client.CreateRoom(room, 2));
    Until([&] { return a_->client.InRoom(); }, "room made");
    ASSERT_TRUE(b_->client.JoinRoom(room));
    Until([&] { return b_->client.InRoom() && a_->client.Players().size() == 2; }, "both in");
  }
  static std::string Listed(const Device& d) {
    std::string s;
    // Gives for example "Alpha 2/2;". Comparing the whole string also proves that no further room
    // is listed.
    for (const RoomInfo& r : d.client.RoomList())
      s += r.name + " " + std::to_string(r.playerCount) + "/" + std::to_string(r.maxPlayers) + ";";
    return s;
  }

  // Members go in reverse order of declaration: first the devices, then the server, last the
  // folder it runs in. Keep this order, or the server would lose its folder while still running.
  zem::test::TempDir dir_;
  std::unique_ptr<zem::test::ServerProcess> server_;
  std::string address_;
  std::unique_ptr<Device> a_, b_, c_, d_;
};

// A raw WebSocket peer, for what a well-behaved client never sends.
struct RawPeer {
  // Must stand before `ws`, which is built from it.
  net::io_context ioc;
  websocket::stream<net::ip::tcp::socket> ws{ioc};
  explicit RawPeer(int port) {
    ws.next_layer().connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    ws.handshake("127.0.0.1", "/rooms");
    // Stays in force for every later write, until a test switches the stream to text.
    ws.binary(true);
  }
  void Send(const std::string& m) { ws.write(net::buffer(m)); }
  // The next message, or empty when the server closed (code in `closed`).
  std::string Next(int* closed = nullptr) {
    // Blocks with no time limit. Beast answers pings and close frames only while a read is under
    // way, so a peer that does not call this looks dead to the server.
    boost::beast::flat_buffer b;
    boost::beast::error_code ec;
    ws.read(b, ec);
    if (ec) {
      // A proper close gives the server's close code; a connection that ends in another way gives
      // -1. `closed` is left alone while messages still come.
      if (closed) *closed = ec == websocket::error::closed ? ws.reason().code : -1;
      return {};
    }
    return boost::beast::buffers_to_string(b.data());
  }
  // Reads until a message of `type` arrives; false when the connection ends first.
  bool Await(uint8_t type, std::string* got = nullptr) {
    for (;;) {
      // Messages of other types are dropped for good, so a test must await types in the order they
      // arrive. The type is the second byte, behind the protocol version.
      std::string m = Next();
      if (m.empty()) return false;
      if (uint8_t(m[1]) == type) {
        if (got) *got = m;
        return true;
      }
    }
  }
};

// Uses the same version as the default of Connect, since rooms are kept apart by version.
std::string Hello(const std::string& name) { return wire::Writer(wire::hello).Str("v1.0").Str(name).out; }

TEST_F(Rooms, TheLobbyListsRoomsAsTheyOpenFillAndCloseAndKeepsVersionsApart) {
  // Both onlookers are in the lobby before the room exists, so what Cat sees of it has to come as
  // news and not with her welcome.
  c_ = Connect("Cat");
  d_ = Connect("Dan", "v0.9");
  Pair("Alpha");
  Until([&] { return Listed(*c_) == "Alpha 2/2;"; }, "Alpha full in the lobby");
  EXPECT_EQ(Listed(*d_), "") << "another game version sees none of these rooms";
  ASSERT_TRUE(c_->client.CreateRoom("", 2));
  Until([&] { return c_->client.InRoom(); }, "unnamed room");
  const std::string unnamed = c_->client.CurrentRoom().name;
  EXPECT_FALSE(unnamed.empty());
  // A room whose race has started takes nobody and leaves the list.
  ASSERT_TRUE(a_->client.SetRoomOpen(false));
  ASSERT_TRUE(b_->client.LeaveRoom());
  // Back in the lobby, Bob sees Cat's room with its one player and not Alpha, though Alpha now has
  // a free place.
  Until([&] { return b_->Saw("left") && Listed(*b_) == unnamed + " 1/2;"; }, "closed room unlisted");
  EXPECT_FALSE(b_->client.InRoom());
  // Bob's own answer can come before the master's news of him.
  Until([&] { return a_->Saw("gone Bob"); }, "the master told that Bob left");
}

TEST_F(Rooms, CreateJoinByNameJoinRandomAndTheirRefusals) {
  a_ = Connect("Ann");
  b_ = Connect("Bob");
  c_ = Connect("Cat");
  ASSERT_TRUE(a_->client.JoinRandomRoom());
  Until([&] { return a_->Saw("random failed"); }, "random join with no room");
  EXPECT_TRUE(a_->client.InLobby());
  ASSERT_TRUE(a_->client.CreateRoom("", 2));
  Until([&] { return a_->client.InRoom(); }, "unnamed room");
  // Comparing the whole list proves the order, "created" before "joined", and also that the failed
  // random join raised no second event.
  EXPECT_EQ(a_->events,
            (std::vector<std::string>{"lobby", "random failed", "created", "joined " + a_->client.CurrentRoom().name}));
  EXPECT_TRUE(a_->client.IsMasterClient());
  ASSERT_TRUE(b_->client.JoinRandomRoom());
  // Waits for both ends, as Bob's answer and Ann's news of him travel on separate connections.
  Until([&] { return b_->client.InRoom() && a_->Saw("entered Bob"); }, "random join");
  EXPECT_FALSE(b_->Saw("created"));
  EXPECT_FALSE(b_->client.IsMasterClient());
  EXPECT_EQ(b_->client.MasterActor(), a_->client.LocalActor());
  ASSERT_EQ(b_->client.Players().size(), 2u);
  EXPECT_EQ(b_->client.Players()[0].name, "Ann");
  EXPECT_EQ(b_->client.Players()[1].name, "Bob");

  ASSERT_TRUE(c_->client.CreateRoom("Mine", 2));
  Until([&] { return c_->client.InRoom(); }, "named room");
  ASSERT_TRUE(c_->client.LeaveRoom());
  Until([&] { return c_->client.InLobby(); }, "left");
  d_ = Connect("Dan");
  ASSERT_TRUE(d_->client.CreateRoom("Taken", 2));
  Until([&] { return d_->client.InRoom(); }, "Taken made");
  ASSERT_TRUE(c_->client.CreateRoom("Taken", 2));
  // Cat's events so far are lobby, created, joined and left. The fifth is the answer to this
  // request, so the count keeps the wait from ending on her earlier return to the lobby.
  Until([&] { return c_->client.InLobby() && c_->events.size() > 4; }, "duplicate refused");
  EXPECT_EQ(c_->events.back(), "create failed: a room of that name exists");
  ASSERT_TRUE(c_->client.JoinRoom("Nowhere"));
  Until([&] { return c_->Saw("join failed: no room of that name"); }, "missing room");
  // Requests that cannot be asked now send nothing.
  EXPECT_FALSE(d_->client.JoinRandomRoom());
  EXPECT_FALSE(c_->client.LeaveRoom());
  EXPECT_FALSE(c_->client.CreateRoom(std::string(40, 'x'), 2));
  EXPECT_FALSE(b_->client.SetRoomOpen(false)) << "only the master closes a room";
}

TEST_F(Rooms, TheThirdJoinerIsRefusedAlsoWhenSeveralJoinAtOnceAndOnceRacing) {
  a_ = Connect("Ann");
  ASSERT_TRUE(a_->client.CreateRoom("Duel", 2));
  Until([&] { return a_->client.InRoom(); }, "room");
  // Eight players ask for the one free place in the same instant.
  std::vector<std::unique_ptr<Device>> crowd;
  // These devices live outside a_ to d_, so Until does not poll them; `decided` and the later
  // conditions do.
  for (int i = 0; i < 8; ++i) crowd.push_back(Connect("P" + std::to_string(i)));
  // All eight requests go out before any answer is polled, so the server has to settle them among
  // themselves.
  for (auto& p : crowd) ASSERT_TRUE(p->client.JoinRoom("Duel"));
  auto decided = [&] {
    int in = 0, out = 0;
    // Polls each player and then counts it as in or as refused. The two numbers add up to 8 only
    // when every request has its answer.
    for (auto& p : crowd) {
      p->client.Poll();
      in += p->client.InRoom();
      out += p->Saw("join failed: the room is full");
    }
    return std::make_pair(in, out);
  };
  Until([&] { return decided().first + decided().second == 8; }, "every join answered");
  // The room holds 2 and Ann is one of them, so exactly one of the eight gets in.
  EXPECT_EQ(decided(), std::make_pair(1, 7));
  Until([&] { return a_->client.Players().size() == 2; }, "master sees the one");

  // Racing: the room is closed; a place that frees up stays shut.
  ASSERT_TRUE(a_->client.SetRoomOpen(false));
  Device* in = nullptr;
  for (auto& p : crowd)
    if (p->client.InRoom()) in = p.get();
  ASSERT_TRUE(in->client.LeaveRoom());
  Until([&] { return in->client.Poll(), a_->client.Players().size() == 1 && in->client.InLobby(); }, "one left");
  // Picks someone other than the player who just left: crowd[1] if that was crowd[0], else
  // crowd[0]. The pick was refused before with "the room is full", so the wait below looks for the
  // other reason.
  ASSERT_TRUE(crowd[in == crowd[0].get() ? 1 : 0]->client.JoinRoom("Duel"));
  Device* late = crowd[in == crowd[0].get() ? 1 : 0].get();
  Until([&] { return late->client.Poll(), late->Saw("join failed: the race in that room has started"); }, "closed");
  ASSERT_TRUE(late->client.JoinRandomRoom());
  Until([&] { return late->client.Poll(), late->Saw("random failed"); }, "no open room");
}

TEST_F(Rooms, CallsReachOtherMasterAndAllOnceInOrderWithTheirRealSender) {
  Pair();
  c_ = Connect("Cat");  // in the lobby: hears nothing of the room
  // All 200 are handed over without a poll between them, so their order has to survive queueing.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(b_->client.Call("Note", CallTarget::master, {CallArg::Int(i)}));
  ASSERT_TRUE(
      a_->client.Call("Note", CallTarget::others,
                      {CallArg::Text("Ann;Bob"), CallArg::Int(-7), CallArg::Float(2.5), CallArg::Bytes({0, 255, 10})}));
  ASSERT_TRUE(a_->client.Call("Note", CallTarget::all, {CallArg::Text("start")}));
  ASSERT_TRUE(b_->client.Call("Note", CallTarget::master, {CallArg::Text("to the master")}));
  // Ann gets Bob's 200, his last one and her own call to all: 202. Bob gets the call to others and
  // the one to all: 2.
  Until([&] { return a_->calls.size() == 202 && b_->calls.size() == 2; }, "every call");
  // The counts above are reached at the first moment they fit; a call delivered twice would turn
  // up during this pause.
  Settle();
  ASSERT_EQ(a_->calls.size(), 202u) << "each call arrives once";
  // Each sender's calls keep their order; two senders' calls have none
  // between them.
  std::vector<platform::RemoteCall> fromBob, fromAnn;
  // Sorting by sender first keeps the checks from depending on how the two streams of calls were
  // interleaved.
  for (const auto& c : a_->calls) (c.sender == b_->client.LocalActor() ? fromBob : fromAnn).push_back(c);
  ASSERT_EQ(fromBob.size(), 201u);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(fromBob[i].args.at(0).AsInt(), i);
    EXPECT_EQ(fromBob[i].senderName, "Bob");
  }
  EXPECT_EQ(fromBob[200].args.at(0).AsText(), "to the master");
  // A call to all comes back to its sender too.
  ASSERT_EQ(fromAnn.size(), 1u);
  EXPECT_EQ(fromAnn[0].args.at(0).AsText(), "start");
  EXPECT_EQ(fromAnn[0].sender, a_->client.LocalActor());
  ASSERT_EQ(b_->calls.size(), 2u);
  // A semicolon within a text, a negative number and the bytes 0, 255 and 10 must all come through
  // unchanged.
  EXPECT_EQ(b_->calls[0].args, (std::vector<CallArg>{CallArg::Text("Ann;Bob"), CallArg::Int(-7), CallArg::Float(2.5),
                                                     CallArg::Bytes({0, 255, 10})}));
  EXPECT_EQ(b_->calls[0].senderName, "Ann");
  EXPECT_EQ(b_->calls[1].args.at(0).AsText(), "start");
  EXPECT_TRUE(c_->calls.empty());
  // The first argument is a text: asking for the wrong type throws and does not convert.
  EXPECT_THROW(b_->calls[0].args[0].AsInt(), std::invalid_argument);
}

TEST_F(Rooms, ObjectsAreMadeEverywhereAndTheirStreamsFlowFromWriterToReader) {
  Pair();
  int sent = 0;
  // The number comes back at once and names the object on both sides: Ann writes under it and Bob
  // reads under it.
  const int view = a_->client.CreateObject("PreSyncServer");
  ASSERT_GT(view, 0);
  a_->client.SetSendRate(50);
  a_->client.SetStreamWriter(view, [&](std::vector<uint8_t>& frame) {
    // Returning false means that there is nothing to send this time, so the stream falls silent
    // after frame 20.
    if (sent == 20) return false;
    // Every byte of a frame holds its number, 1 to 20, so the reader can tell frames apart by the
    // first byte.
    frame.assign(5000, uint8_t(++sent));
    return true;
  });
  std::vector<int> seen;
  b_->client.SetStreamReader(view, [&](const std::vector<uint8_t>& frame, int sender) {
    EXPECT_EQ(sender, a_->client.LocalActor());
    EXPECT_EQ(frame.size(), 5000u);
    seen.push_back(frame.front());
  });
  // Waits for the last number and not for 20 frames, because frames on the way may be replaced by
  // newer ones.
  Until([&] { return !seen.empty() && seen.back() == 20; }, "the last frame");
  EXPECT_TRUE(
      b_->Saw("object " + std::to_string(view) + " PreSyncServer of " + std::to_string(a_->client.LocalActor())));
  EXPECT_FALSE(
      a_->Saw("object " + std::to_string(view) + " PreSyncServer of " + std::to_string(a_->client.LocalActor())))
      << "the creator makes its own copy";
  // Together with the next check this means strictly rising: 1, 2, 5, 20 would pass, but 1, 2, 2
  // or 2, 1 would not.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "no frame twice";
  // Who joins later hears of the objects already in the room.
  ASSERT_TRUE(b_->client.LeaveRoom());
  c_ = Connect("Cat");
  ASSERT_TRUE(c_->client.JoinRoom("Pair"));
  Until([&] { return c_->client.InRoom(); }, "late joiner");
  // Not waited for: the object must already have been told by the time the client counts as being
  // in the room.
  EXPECT_TRUE(
      c_->Saw("object " + std::to_string(view) + " PreSyncServer of " + std::to_string(a_->client.LocalActor())));
}

TEST_F(Rooms, ADroppedPlayerIsReportedAndTheOtherBecomesMaster) {
  Pair();
  const int bob = b_->client.LocalActor();
  // Destroys the client without LeaveRoom or Disconnect. From here on Devices() skips the empty
  // a_.
  a_.reset();  // the master's game ends without a word
  Until([&] { return b_->Saw("gone Ann"); }, "drop seen");
  EXPECT_TRUE(b_->Saw("master me"));
  EXPECT_TRUE(b_->client.IsMasterClient());
  EXPECT_EQ(b_->client.MasterActor(), bob);
  EXPECT_EQ(b_->client.Players().size(), 1u);
  // Disconnecting on purpose gives one event and leaves nothing behind.
  b_->client.Disconnect();
  Until([&] { return b_->Saw("disconnected"); }, "disconnected");
  EXPECT_FALSE(b_->client.IsConnected());
  EXPECT_FALSE(b_->client.InRoom());
  // Gives a second "disconnected" the time to show up before the events are counted.
  Settle(100);
  EXPECT_EQ(std::count(b_->events.begin(), b_->events.end(), "disconnected"), 1);
  c_ = Connect("Cat");
  ASSERT_TRUE(c_->client.JoinRoom("Pair"));
  Until([&] { return c_->Saw("join failed: no room of that name"); }, "the empty room is gone");
}

TEST_F(Rooms, AStoppingServerClosesItsRoomsCleanly) {
  Pair();
  // Stop runs on its own thread so that this one can go on polling; the clients learn of the
  // closing only through Poll.
  std::thread stop([&] { EXPECT_EQ(server_->Stop(), 0); });
  Until([&] { return a_->Saw("disconnected") && b_->Saw("disconnected"); }, "both told");
  // Reached even when the wait above times out, since FAIL leaves only Until. A std::thread
  // destroyed without a join would end the whole program.
  stop.join();
  EXPECT_FALSE(a_->client.IsConnected());
  EXPECT_FALSE(a_->Saw("left")) << "a lost service is not a room left";
}

TEST_F(Rooms, ABrokenMessageClosesOnlyItsOwnConnection) {
  Pair();
  struct Case {
    const char* what;
    std::string message;
    // The WebSocket close code expected: 1002 protocol error, 1003 a kind of data not accepted,
    // 1008 broken rules, 1009 too big.
    int code;
    bool text = false;
  };
  // The truncated call announces two arguments and brings none. The random join carries one byte
  // more than it needs. The empty message stands for the size case, which is written by hand in
  // the loop below.
  const std::vector<Case> cases = {
      {"unknown protocol version", std::string("\x07\x09", 2), 1002},
      {"unknown type", std::string("\x01\x3F", 2), 1008},
      {"truncated call", wire::Writer(wire::call).U8(0).Str("Note").U8(2).out, 1008},
      {"bytes left over", wire::Writer(wire::joinRandom).U8(1).out, 1008},
      {"bad call target", wire::Writer(wire::call).U8(9).Str("Note").U8(0).out, 1008},
      {"an object in another's name", wire::Writer(wire::createObject).U32(5001).Str("PreSyncClient").out, 1008},
      {"over the size limit", "", 1009},
      {"a text message", "hello", 1003, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The server closes the connection in each case, so each one needs a new peer.
    RawPeer raw(server_->Port());
    raw.Send(Hello("Eve"));
    ASSERT_TRUE(raw.Await(wire::welcome));
    // In a room of its own first, so a drop would show if it harmed others.
    raw.Send(wire::Writer(wire::createRoom).Str("").U8(2).U8(3).out);
    ASSERT_TRUE(raw.Await(wire::joined));
    if (c.text) {
      raw.ws.text(true);
      raw.ws.write(net::buffer(c.message));
    } else if (c.message.empty()) {
      // Only the frame's header, announcing 70,000 bytes: the server refuses
      // it before reading on, and nothing unread resets the connection
      // before its close reason arrives.
      const unsigned char head[] = {0x82, 0xFF, 0, 0, 0, 0, 0, 0x01, 0x11, 0x70, 1, 2, 3, 4};
      // Written to the socket beneath the WebSocket stream, which would otherwise add a header of
      // its own. 0x82 is a final binary frame, 0xFF a masked one with a 64-bit length. The length
      // bytes give 0x11170, which is 70,000, and the last four are the mask.
      net::write(raw.ws.next_layer(), net::buffer(head, sizeof head));
    } else {
      raw.Send(c.message);
    }
    int closed = 0;
    // Skips whatever the server had sent before the close; the last call stores the code.
    while (!raw.Next(&closed).empty()) {
    }
    EXPECT_EQ(closed, c.code);
  }
  // Nobody else was touched: the pair still talks.
  ASSERT_TRUE(a_->client.Call("Note", CallTarget::others, {CallArg::Int(1)}));
  Until([&] { return b_->calls.size() == 1; }, "the room still works");
  EXPECT_FALSE(a_->Saw("disconnected"));
  EXPECT_FALSE(b_->Saw("disconnected"));
}

// A message of exactly the largest size is taken, also when the client
// sends it in 4 KB pieces, and comes out whole to the sender and the other
// player (with the sender's actor in front it needs the longest frame header).
TEST_F(Rooms, AMessageOfTheLargestSizeArrivesWholeAlsoSentInPieces) {
  RawPeer ann(server_->Port()), bob(server_->Port());
  ann.Send(Hello("Ann"));
  ann.Send(wire::Writer(wire::createRoom).Str("Big").U8(2).U8(3).out);
  ASSERT_TRUE(ann.Await(wire::joined));
  bob.Send(Hello("Bob"));
  bob.Send(wire::Writer(wire::joinRoom).Str("Big").out);
  ASSERT_TRUE(bob.Await(wire::joined));
  // The other 14 bytes of the message are everything around the payload. The size check below
  // fails if the call's layout or the name "Big" changes, and this number must then follow.
  std::string bytes(65536 - 14, '\0');
  // 7 is odd, so the values run through all 256 bytes, zero included, before they repeat.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  const std::string call =
      wire::Writer(wire::call).U8(2).Str("Big").U8(1).Arg(CallArg::Bytes({bytes.begin(), bytes.end()})).out;
  ASSERT_EQ(call.size(), 65536u);
  // With automatic fragments and a write buffer of 4096 bytes, Beast sends this one message as a
  // row of smaller frames.
  ann.ws.auto_fragment(true);
  ann.ws.write_buffer_bytes(4096);
  ann.Send(call);
  // The call goes to all, so Ann gets her own message back as well as Bob.
  for (RawPeer* p : {&ann, &bob}) {
    std::string got;
    ASSERT_TRUE(p->Await(wire::callFrom, &got));
    // The four extra bytes are the sender's actor. They stand behind the two bytes of version and
    // type, so the body starts at 6 here and at 2 in the message sent.
    ASSERT_EQ(got.size(), call.size() + 4);
    EXPECT_EQ(got.substr(6), call.substr(2)) << "the body as sent";
  }
}

TEST_F(Rooms, ASlowReceiverGetsTheNewestFrameNotAQueue) {
  RawPeer writer(server_->Port()), reader(server_->Port());
  writer.Send(Hello("Ann"));
  writer.Send(wire::Writer(wire::createRoom).Str("Slow").U8(2).U8(3).out);
  ASSERT_TRUE(writer.Await(wire::joined));
  reader.Send(Hello("Sid"));
  reader.Send(wire::Writer(wire::joinRoom).Str("Slow").out);
  ASSERT_TRUE(reader.Await(wire::joined));
  // The object has to exist before frames are sent under its number.
  writer.Send(wire::Writer(wire::createObject).U32(1001).Str("PreSyncServer").out);
  // Sid reads nothing while Ann streams 5000 frames of 5 KB (25 MB, more
  // than the socket buffers hold), then one call.
  constexpr int kFrames = 5000;
  std::string frame(5000, '\0');
  for (int i = 1; i <= kFrames; ++i) {
    // The first four bytes carry the frame's number, in the machine's own byte order, as both ends
    // are in this process.
    std::memcpy(frame.data(), &i, sizeof i);
    writer.Send(wire::Writer(wire::state, 5016).U32(1001).Bytes(frame.data(), frame.size()).out);
  }
  // Sent behind the last frame as a mark that the reader can look for.
  writer.Send(wire::Writer(wire::call).U8(0).Str("Note").U8(0).out);
  // Sid still reads nothing, while the server has time to take in what Ann sent last.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int frames = 0, last = 0;
  // Counts frames and keeps the newest number until the call arrives. An empty message would mean
  // that the server had closed the slow reader and not merely skipped frames.
  for (;;) {
    const std::string m = reader.Next();
    ASSERT_FALSE(m.empty()) << "the slow reader was closed";
    if (uint8_t(m[1]) == wire::stateFrom) {
      ++frames;
      wire::Reader r(m.data(), m.size());
      // The two numbers in front of the frame's bytes are read only to get past them.
      r.U32();
      r.U32();
      const std::string_view f = r.Bytes();
      std::memcpy(&last, f.data(), sizeof last);
    }
    if (uint8_t(m[1]) == wire::callFrom) break;
  }
  // The call may overtake the last frames; those still come, newest last.
  while (last != kFrames) {
    // Runs only when the call came before frame 5000; otherwise `last` is already there and the
    // loop is skipped.
    const std::string m = reader.Next();
    ASSERT_FALSE(m.empty());
    if (uint8_t(m[1]) != wire::stateFrom) continue;
    ++frames;
    wire::Reader r(m.data(), m.size());
    r.U32();
    r.U32();
    std::memcpy(&last, r.Bytes().data(), sizeof last);
  }
  // Frame 5000 has arrived by now, so a lower count means that older frames were left out on the
  // way.
  EXPECT_LT(frames, kFrames) << "stale frames were dropped";
}

// The test server runs two event loops and a joiner moves to the loop of
// the player already in the room: what it sends right behind its join, and
// what it is sent around the move, arrives once and in order, in every room.
TEST_F(Rooms, PlayersWhoJoinFromAnotherLoopLoseNothingSentAroundTheJoin) {
  constexpr int kPairs = 16, kCalls = 100;
  // A call to the others, named "Note", with one number as its only argument.
  const auto call = [](int i) { return wire::Writer(wire::call).U8(0).Str("Note").U8(1).Arg(CallArg::Int(i)).out; };
  const auto numberOf = [](const std::string& m) {
    // The reads must follow the layout exactly: the sender's actor, then target, name, argument
    // count and the argument itself, as `call` wrote them.
    wire::Reader r(m.data(), m.size());
    r.U32();
    r.U8();
    r.Str(64);
    r.U8();
    platform::CallArg a;
    r.Arg(&a);
    return a.AsInt();
  };
  std::vector<std::unique_ptr<RawPeer>> masters, joiners;
  for (int i = 0; i < kPairs; ++i) {
    masters.push_back(std::make_unique<RawPeer>(server_->Port()));
    masters[i]->Send(Hello("M" + std::to_string(i)));
    masters[i]->Send(wire::Writer(wire::createRoom).Str("Loop" + std::to_string(i)).U8(2).U8(3).out);
    // Each room must exist before its joiner asks for it by name.
    ASSERT_TRUE(masters[i]->Await(wire::joined));
  }
  for (int i = 0; i < kPairs; ++i) {
    joiners.push_back(std::make_unique<RawPeer>(server_->Port()));
    joiners[i]->Send(Hello("J" + std::to_string(i)));
    joiners[i]->Send(wire::Writer(wire::joinRoom).Str("Loop" + std::to_string(i)).out);
    // Sent without waiting for the answer to the join, so these calls can reach the server while
    // the player is being moved between loops.
    for (int c = 0; c < kCalls; ++c) joiners[i]->Send(call(c));
  }
  for (int i = 0; i < kPairs; ++i) {
    SCOPED_TRACE("room " + std::to_string(i));
    RawPeer& m = *masters[i];
    // Before this the room has nobody else to hear the master's calls. Await also drops what it
    // passes over, so a call delivered ahead of this news would be lost here and the numbers below
    // would not start at 0.
    ASSERT_TRUE(m.Await(wire::playerJoined));
    // Starting at 1000 keeps the master's numbers apart from the joiner's 0 to 99.
    for (int c = 0; c < kCalls; ++c) m.Send(call(1000 + c));
    for (int c = 0; c < kCalls; ++c) {
      std::string got;
      ASSERT_TRUE(m.Await(wire::callFrom, &got));
      ASSERT_EQ(numberOf(got), c);
    }
  }
  for (int i = 0; i < kPairs; ++i) {
    SCOPED_TRACE("room " + std::to_string(i));
    RawPeer& j = *joiners[i];
    // The answer to the join must come before any call; a call ahead of it would be dropped here,
    // and the check for 1000 would fail.
    ASSERT_TRUE(j.Await(wire::joined));
    for (int c = 0; c < kCalls; ++c) {
      std::string got;
      ASSERT_TRUE(j.Await(wire::callFrom, &got));
      ASSERT_EQ(numberOf(got), 1000 + c);
    }
  }
}

TEST_F(Rooms, ASilentConnectionTimesOut) {
  RawPeer quiet(server_->Port());  // never says hello, never reads
  RawPeer halfOpen(server_->Port());
  halfOpen.Send(Hello("Hal"));
  // Longer than the idle time of 2 seconds. Neither peer reads meanwhile, so pings stay
  // unanswered, and having said hello does not save the second one.
  std::this_thread::sleep_for(std::chrono::milliseconds(2600));
  int closed = 0;
  while (!quiet.Next(&closed).empty()) {
  }
  // Takes either ending: a close code from the server, or -1 for a connection that was simply cut.
  EXPECT_NE(closed, 0);
  closed = 0;
  while (!halfOpen.Next(&closed).empty()) {
  }
  EXPECT_NE(closed, 0);
}

TEST_F(Rooms, AQuietPlayerWhoAnswersPingsStaysConnected) {
  RawPeer quiet(server_->Port());
  quiet.Send(Hello("Quinn"));
  // Reading answers the server's pings; nothing else is sent for longer
  // than the idle time.
  boost::beast::flat_buffer in;
  std::string last;
  bool gone = false;
  // A std::function, so that the handler can start the next read by name. It and the variables it
  // captures must outlive every run of the context below.
  std::function<void()> read = [&] {
    quiet.ws.async_read(in, [&](boost::beast::error_code ec, size_t) {
      if (ec) {
        gone = true;
        return;
      }
      last = boost::beast::buffers_to_string(in.data());
      // The buffer is used again for the next read; without this, `last` would hold all earlier
      // messages in front of the newest.
      in.consume(in.size());
      read();
    });
  };
  read();
  // Runs the reads on this thread for 3.5 seconds, well over the idle time of 2. The answers to
  // the pings go out from within the pending read.
  quiet.ioc.run_for(std::chrono::milliseconds(3500));
  ASSERT_FALSE(gone);
  // A plain write is fine beside the pending read, as nothing else runs the context at this
  // moment. That read also keeps the context from running out of work, so the next run_for carries
  // on.
  quiet.Send(wire::Writer(wire::ping).U64(42).out);
  quiet.ioc.run_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(gone);
  ASSERT_GE(last.size(), 2u);
  // This is the protocol's own ping message with its own answer, apart from the WebSocket pings
  // above.
  EXPECT_EQ(uint8_t(last[1]), wire::pong);
}

TEST(RoomAddress, OnlyWsAddressesAreTaken) {
  struct Case {
    const char* address;
    bool ok;
    // Defaults let the refused addresses leave out the parts that are not compared.
    const char *host = "", *port = "", *path = "";
  };
  // A missing port becomes 80 and a missing path "/", and an IPv6 host loses its brackets. Refused
  // are other schemes, wss among them, an empty host, and a port with a letter in it.
  for (const Case& c :
       {Case{"ws://127.0.0.1:8080/rooms", true, "127.0.0.1", "8080", "/rooms"},
        Case{"ws://game.example", true, "game.example", "80", "/"},
        Case{"ws://[::1]:9/rooms", true, "::1", "9", "/rooms"}, Case{"wss://game.example/rooms", false},
        Case{"http://x/rooms", false}, Case{"ws://:80/rooms", false}, Case{"ws://host:80x/rooms", false}}) {
    std::string host, port, path;
    ASSERT_EQ(RoomClient::SplitAddress(c.address, host, port, path), c.ok) << c.address;
    // After a refusal the three outputs are not looked at, so nothing is promised about them.
    if (!c.ok) continue;
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
    EXPECT_EQ(path, c.path);
  }
}

TEST_F(Rooms, AServerThatIsNotThereIsOneDisconnectEvent) {
  // A local device is not among those that Until polls, so this test has a waiting loop of its
  // own.
  Device d("Ann");
  d.client.Connect("ws://127.0.0.1:1/rooms", "v1.0", "Ann");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!d.Saw("disconnected") && std::chrono::steady_clock::now() < end) {
    d.client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The whole list is compared: no "lobby" came first, and the failure was told once.
  EXPECT_EQ(d.events, std::vector<std::string>{"disconnected"});
  EXPECT_FALSE(d.client.IsConnected());
}

}  // namespace
