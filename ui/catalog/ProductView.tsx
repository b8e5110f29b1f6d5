import { Button, Group, SimpleGrid, Stack, Table, Text } from '@mantine/core';
import { useNavigate } from '@tanstack/react-router';
import type { ReactNode } from 'react';

import { formatMoney, formatQty } from '../core/format';
import { useAuth } from '../core/session';
import { FactorRule, NoAlternateUnitsRow } from './AlternateUnitsTable';
import type { Product } from './api';
import { FormSection } from './FormSection';
import { VAT_CHOICES, vatKeyOf } from './product-values';

// An absent value reads "—", as an absent number does in the tables.
const orDash = (text: string | null | undefined) =>
  text === null || text === undefined || text === '' ? '—' : text;

function ReadOnlyField({ label, children }: { label: string; children: ReactNode }) {
  return (
    <Stack gap={2}>
      <Text size="sm" fw={500}>
        {label}
      </Text>
      <Text size="sm">{children}</Text>
    </Stack>
  );
}

/** A product as users without catalog write rights see it: text only, no save. */
export function ProductView({ product }: { product: Product }) {
  const { canSeePrice } = useAuth();
  const seesPurchasePrice = canSeePrice('purchase_price');
  const seesSalePrice = canSeePrice('sale_price');
  const navigate = useNavigate();
  const vatKey = vatKeyOf(product.defaultVatType, product.defaultVatRate);
  const vat = VAT_CHOICES.find((choice) => choice.value === vatKey)?.label ?? '';

  return (
    <Stack gap="md">
      <FormSection title="Thông tin chung">
        <SimpleGrid cols={{ base: 1, md: 2 }} spacing="md" verticalSpacing="md">
          <ReadOnlyField label="Mã">{product.code}</ReadOnlyField>
          <ReadOnlyField label="Tên">{product.name}</ReadOnlyField>
          <ReadOnlyField label="Xuất xứ">{orDash(product.origin)}</ReadOnlyField>
          <ReadOnlyField label="Quy cách">{orDash(product.packing)}</ReadOnlyField>
          <ReadOnlyField label="Nhóm hàng">{orDash(product.groupName)}</ReadOnlyField>
          <ReadOnlyField label="ĐVT gốc">{orDash(product.baseUomName)}</ReadOnlyField>
          <ReadOnlyField label="Quản lý theo lô">{product.trackLot ? 'Có' : 'Không'}</ReadOnlyField>
          <ReadOnlyField label="Thuế GTGT">{vat}</ReadOnlyField>
          <ReadOnlyField label="Tồn tối thiểu (theo ĐVT gốc)">
            {orDash(formatQty(product.minStock, 4))}
          </ReadOnlyField>
          <ReadOnlyField label="Trạng thái">
            {product.isActive ? 'Đang dùng' : 'Ngừng dùng'}
          </ReadOnlyField>
        </SimpleGrid>
      </FormSection>

      {(seesPurchasePrice || seesSalePrice) && (
        <FormSection title="Giá gợi ý">
          <SimpleGrid cols={{ base: 1, md: 2 }} spacing="md">
            {seesPurchasePrice && (
              <ReadOnlyField label="Giá mua gợi ý">
                {orDash(formatMoney(product.defaultPurchasePrice))}
              </ReadOnlyField>
            )}
            {seesSalePrice && (
              <ReadOnlyField label="Giá bán gợi ý">
                {orDash(formatMoney(product.defaultSalePrice))}
              </ReadOnlyField>
            )}
          </SimpleGrid>
        </FormSection>
      )}

      <FormSection title="ĐVT phụ">
        <Stack gap={6}>
          <Table withTableBorder verticalSpacing={6}>
            <Table.Thead>
              <Table.Tr>
                <Table.Th>ĐVT</Table.Th>
                <Table.Th w={220}>Hệ số</Table.Th>
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {product.uoms.length === 0 ? (
                <NoAlternateUnitsRow columns={2} />
              ) : (
                product.uoms.map((uom) => (
                  <Table.Tr key={uom.uomId}>
                    <Table.Td>{uom.uomName}</Table.Td>
                    <Table.Td>{formatQty(uom.factor, 6)}</Table.Td>
                  </Table.Tr>
                ))
              )}
            </Table.Tbody>
          </Table>
          <FactorRule />
        </Stack>
      </FormSection>

      <Group>
        <Button
          variant="default"
          onClick={() => {
            void navigate({ to: '/danh-muc/hang-hoa' });
          }}
        >
          Quay lại
        </Button>
      </Group>
    </Stack>
  );
}
