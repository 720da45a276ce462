// The organization tree: add, delete, rename, move users and organizations, the
// root, and the whole tree as a list.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "peers/server/directory.h"
#include "peers/server/dispatch.h"
#include "peers/server/message_log.h"
#include "peers/server/session.h"
#include "peers/server/store.h"
#include "peers/server/wire_text.h"

namespace qorv::server {
namespace {

// Upper bound on a new or renamed organization name, counted in bytes: a 255-byte name passes and
// a 256-byte one is refused.
constexpr size_t kMaxName = 255;

// Writes the change twice inside the caller's transaction: an information message attributed to
// the session's change source, and an event whose text is the event name, a tab, then the node
// name, so both are committed together with the change.
void Changed(Transaction& tx, Session& session, std::string_view event, const std::string& name,
             const std::string& what) {
  AppendMessage(tx, MessageType::kInformation, ChangeSource(session), what);
  tx.Event(std::string(event) + "\t" + name);
}

// True when `id` is `ancestor` or lies below it.
bool IsWithin(Transaction& tx, int64_t id, int64_t ancestor) {
  // Climbs one parent link per query, starting from id itself, so an organization counts as within
  // itself.
  for (int depth = 0; depth < 10000; ++depth) {  // bounded even on a damaged tree
    if (id == ancestor) return true;
    Statement query = tx.Prepare("SELECT parent_id FROM organizations WHERE id = ?");
    query.Bind(id);
    // A node without a parent (the root) or an id with no row ends the climb, so id is not below
    // ancestor.
    if (!query.Step() || query.IsNull(0)) return false;
    id = query.Int(0);
  }
  // Running out of steps, as on a parent cycle, answers true, so nqsMoveNode refuses the move
  // instead of linking into the loop.
  return true;
}

}  // namespace

// name, parent ("My Organization" when empty).
QORV_SERVER_FUNCTION("nqsAddNewOrganization", kLoggedIn) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  const std::string& name = args.Text(0);
  std::string parent = args.Text(1).empty() ? "My Organization" : args.Text(1);
  if (name.empty()) return Fail("No organization name given");
  if (name.size() > kMaxName) return Fail("The organization name is too long");
  // Checked before the transaction opens, so a bad name costs no store access.
  if (BreaksReply(name)) return Fail(BreaksReplyText("organization name"));
  Transaction tx(session.store());
  // The parent is resolved before the duplicate check, so a missing parent is reported first; both
  // lookups take only a name, so names are unique across the whole tree, not just among siblings.
  std::optional<int64_t> parent_id = FindOrganization(tx, parent);
  if (!parent_id) return Fail("The organization " + parent + " does not exist");
  if (FindOrganization(tx, name)) return Fail("The organization " + name + " already exists");
  // The parent is linked by its id, so a later rename of the parent leaves this link intact.
  tx.Exec("INSERT INTO organizations(name, parent_id) VALUES(?, ?)", name, *parent_id);
  Changed(tx, session, "organization_created", name,
          "Organization " + name + " added to " + parent);
  tx.Commit();
  return Ok();
}

QORV_SERVER_FUNCTION("nqsDeleteOrganization", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  const std::string& name = args.Text(0);
  Transaction tx(session.store());
  std::optional<int64_t> id = FindOrganization(tx, name);
  if (!id) return Fail("The organization " + name + " does not exist");
  if (*id == kRootOrganizationId) return Fail("The root organization cannot be deleted");
  // One query adds child organizations and users; ?1 appears in both subselects, so the single
  // Bind fills both. For example, two sub-organizations and no users give 2, and the delete is
  // refused.
  Statement used = tx.Prepare(
      "SELECT (SELECT COUNT(*) FROM organizations WHERE parent_id = ?1) + "
      "(SELECT COUNT(*) FROM users WHERE org_id = ?1)");
  used.Bind(*id);
  used.Step();
  if (used.Int(0) > 0) return Fail("The organization " + name + " is not empty");
  // The emptiness check above means no organization or user row still points at this id.
  tx.Exec("DELETE FROM organizations WHERE id = ?", *id);
  Changed(tx, session, "organization_deleted", name, "Organization " + name + " deleted");
  tx.Commit();
  return Ok();
}

QORV_SERVER_FUNCTION("nqsRenameOrganization", kLoggedIn) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  const std::string& from = args.Text(0);
  const std::string& to = args.Text(1);
  if (to.empty()) return Fail("No organization name given");
  if (to.size() > kMaxName) return Fail("The organization name is too long");
  if (BreaksReply(to)) return Fail(BreaksReplyText("organization name"));
  Transaction tx(session.store());
  std::optional<int64_t> id = FindOrganization(tx, from);
  if (!id) return Fail("The organization " + from + " does not exist");
  // Programs rely on the root's fixed name as their default organization.
  if (*id == kRootOrganizationId) return Fail("The root organization cannot be renamed");
  // Finding the same id means the new name is already this organization's, as in renaming A to A,
  // which is allowed and simply rewrites the name.
  std::optional<int64_t> other = FindOrganization(tx, to);
  if (other && *other != *id) return Fail("The organization " + to + " already exists");
  tx.Exec("UPDATE organizations SET name = ? WHERE id = ?", to, *id);
  // The event carries only the new name; the old one survives only in the message text.
  Changed(tx, session, "organizationchanged", to, "Organization " + from + " renamed to " + to);
  tx.Commit();
  return Ok();
}

// node (a user or an organization), target organization.
QORV_SERVER_FUNCTION("nqsMoveNode", kLoggedIn) {
  if (!args.Has(2)) return Fail(args.CountError(2));
  const std::string& node = args.Text(0);
  const std::string& target = args.Text(1);
  if (node.empty()) return Fail("No user or organization was named");
  Transaction tx(session.store());
  std::optional<int64_t> target_id = FindOrganization(tx, target);
  if (!target_id) return Fail("The organization " + target + " does not exist");
  // The node is tried as a user first, so when a user and an organization share a name, the user
  // is moved.
  if (std::optional<int64_t> user = FindUser(tx, node)) {
    tx.Exec("UPDATE users SET org_id = ? WHERE id = ?", *target_id, *user);
    Changed(tx, session, "user_modified", node, "User " + node + " moved to " + target);
    // The target organization gets its own event so views of it refresh; the organization the user
    // left gets none.
    tx.Event("organizationchanged\t" + target);
    tx.Commit();
    return Ok();
  }
  std::optional<int64_t> org = FindOrganization(tx, node);
  if (!org) return Fail("No user or organization " + node + " exists");
  if (*org == kRootOrganizationId) return Fail("The root organization cannot be moved");
  // Climbs from the target, not from the node. Moving A under its own descendant C climbs C, B, A,
  // matches A, and is refused.
  if (IsWithin(tx, *target_id, *org)) {
    return Fail("The organization " + node + " cannot be moved into itself");
  }
  // Only the parent link changes, so the whole subtree under the organization moves with it.
  tx.Exec("UPDATE organizations SET parent_id = ? WHERE id = ?", *target_id, *org);
  Changed(tx, session, "organizationchanged", node, "Organization " + node + " moved to " + target);
  tx.Commit();
  return Ok();
}

QORV_SERVER_FUNCTION("nqsGetRootOrganization", kLoggedIn) {
  if (!args.Has(0)) return Fail(args.CountError(0));
  Transaction tx(session.store());
  return Ok(OrganizationName(tx, kRootOrganizationId));
}

// The whole tree in pre-order, one (name, code) pair per node, the root first:
// code = depth * 16 + kind, kind 1 for an organization and 2 for a user; within an
// organization its organizations come first, then its users, each sorted by name.
QORV_SERVER_FUNCTION("nqsGetTreeList", kLoggedIn) {
  if (!args.Has(1)) return Fail(args.CountError(1));
  Transaction tx(session.store());
  std::map<int64_t, std::vector<std::pair<std::string, int64_t>>> children;
  std::map<int64_t, std::vector<std::string>> users;
  // The root is excluded here by its null parent and emitted first by the walk below; push_back
  // keeps the query's name order, so each child list is sorted.
  Statement orgs = tx.Prepare(
      "SELECT id, name, parent_id FROM organizations WHERE parent_id IS NOT NULL ORDER BY name");
  while (orgs.Step()) children[orgs.Int(2)].push_back({orgs.Text(1), orgs.Int(0)});
  Statement members = tx.Prepare("SELECT name, org_id FROM users ORDER BY name");
  while (members.Step()) users[members.Int(1)].push_back(members.Text(0));
  Reply reply = Ok();
  std::function<void(int64_t, const std::string&, int)> walk =
      [&](int64_t id, const std::string& name, int depth) {
        // Caps recursion at depth 1000 so a very deep tree cannot exhaust the stack; nodes below
        // are left out of the reply.
        if (depth > 1000) return;
        internal::AppendField(reply.body, name);
        // For example, an organization at depth 2 gets 2*16+1 = 33, and a user inside it gets
        // (2+1)*16+2 = 50.
        internal::AppendField(reply.body, depth * 16 + 1);
        for (const auto& [child, child_id] : children[id]) walk(child_id, child, depth + 1);
        // Users come after all child subtrees and sit one level deeper than their organization.
        for (const std::string& user : users[id]) {
          internal::AppendField(reply.body, user);
          internal::AppendField(reply.body, (depth + 1) * 16 + 2);
        }
      };
  walk(kRootOrganizationId, OrganizationName(tx, kRootOrganizationId), 0);
  return reply;
}

}  // namespace qorv::server
