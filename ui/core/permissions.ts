// The roles, the permission matrix and the price-visibility rule live in one
// data file that the Warehouse API reads as well, so that what a screen offers
// and what the server allows cannot drift apart.
import policy from '../../policy/permissions.json';

export type RoleCode = 'admin' | 'quan_ly' | 'mua_hang' | 'ban_hang' | 'thu_kho';

export type Resource = keyof typeof policy.resources;
export type Action = 'read' | 'write';
export type PriceKind = keyof typeof policy.priceKinds;

export interface Role {
  code: RoleCode;
  label: string;
}

/** The five roles with their labels, in the order of every role list in the program. */
export const ROLES: readonly Role[] = policy.roles as Role[];

const matrix: Readonly<Record<Resource, Readonly<Record<Action, readonly string[]>>>> =
  policy.resources;
const priceKinds: Readonly<Record<PriceKind, readonly string[]>> = policy.priceKinds;

/** The label of a role code; an unknown code is shown as it is. */
export function roleLabel(code: string): string {
  return ROLES.find((role) => role.code === code)?.label ?? code;
}

type Roles = string | readonly string[] | null | undefined;

function anyOf(roles: Roles, allowed: readonly string[] | undefined): boolean {
  if (roles === null || roles === undefined || allowed === undefined) return false;
  const list: readonly string[] = typeof roles === 'string' ? [roles] : roles;
  return list.some((role) => allowed.includes(role));
}

/**
 * Whether a role, or any role of a list, may perform `action` on `resource`.
 * A code outside the five roles grants nothing.
 */
export function roleCan(roles: Roles, action: Action, resource: Resource): boolean {
  // Lookups go through Object.hasOwn so that a name arriving from outside the
  // type system (for example "toString") can never reach a prototype member.
  if (!Object.hasOwn(matrix, resource)) return false;
  const entry = matrix[resource];
  return Object.hasOwn(entry, action) && anyOf(roles, entry[action]);
}

/** Whether a role, or any role of a list, may see figures of the price kind `kind`. */
export function roleCanSeePrice(roles: Roles, kind: PriceKind): boolean {
  return Object.hasOwn(priceKinds, kind) && anyOf(roles, priceKinds[kind]);
}
